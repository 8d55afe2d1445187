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
        static constexpr int offerEntries[] = {22, 20, 21};
        if (offer < 0 || offer > 2)
            return QString();
        return info.text(offerEntries[offer]);
    }
    case WebPage::WebSite:
        return byLanguage(info, language, 24, 23);
    case WebPage::UpdateCheck: {
        const QString base = byLanguage(info, language, 26, 25);
        if (base.isEmpty())
            return QString();
        return base + QStringLiteral("?s=") + info.text(3) + QStringLiteral("&v=") + info.text(4);
    }
    default:
        return QString();
    }
}
