/*
 * Maps a page kind to an address from the information table, picks the German entry for language
 * 0, and appends the identifier and version to the update-check address.
 */
#include "shell/webaddress.h"

#include "platform/texttable.h"

namespace {

constexpr int GermanLanguage = 0;

// Entries of the information table: the German page first, then the one for other languages.
QString byLanguage(const InfoTable &info, int language, int german, int other)
{
    return info.text(language == GermanLanguage ? german : other);
}

} // namespace

QString WebPageAddress(const InfoTable &info, int language, int kind, int offer)
{
    switch (kind) {
    case WebPage::BannerOffer: {
        // Offers 0, 1 and 2 index these three entries; anything else, including the default -1,
        // gives an empty address.
        static constexpr int offerEntries[] = {InfoId::SupportPage, InfoId::BitrateGuidePage, InfoId::CommunityPage};
        if (offer < 0 || offer > 2)
            return QString();
        return info.text(offerEntries[offer]);
    }
    case WebPage::WebSite:
        return byLanguage(info, language, InfoId::GermanWebSitePage, InfoId::WebSitePage);
    case WebPage::UpdateCheck: {
        const QString base = byLanguage(info, language, InfoId::GermanUpdateCheckPage, InfoId::UpdateCheckPage);
        // Without a base address no query is appended, so a missing entry stays empty instead of
        // becoming a bare "?s=..." string.
        if (base.isEmpty())
            return QString();
        return base + QStringLiteral("?s=") + info.text(InfoId::Identifier) + QStringLiteral("&v=") + info.text(InfoId::Version);
    }
    default:
        return QString();
    }
}
