/*
 * Checks WebPageAddress against an info table whose entries name themselves, so each expected
 * string shows which entries were used. It covers the web site per language, the update check with
 * entries 3 and 4 as query values, banner offers by number, and empty results for unknown kinds,
 * unknown offers or missing entries. The last test reads the program's own table.
 */
#include "platform/texttable.h"
#include "shell/webaddress.h"

#include <gtest/gtest.h>

namespace {

// Entries hold their own number ("I23"), so each case shows which entry an address came from.
InfoTable numberedInfo()
{
    InfoTable info;
    // One entry for every index up to InfoTable::EntryCount, so any index the code reads exists.
    for (int i = 0; i < InfoTable::EntryCount; ++i)
        info.entries.append(QStringLiteral("I%1").arg(i));
    return info;
}

TEST(WebAddress, KindsLanguagesAndOffers)
{
    const InfoTable info = numberedInfo();
    struct Case
    {
        int language, kind, offer;
        const char *address;
    };
    const Case cases[] = {
        {0, WebPage::WebSite, -1, "I24"},               // German
        {2, WebPage::WebSite, -1, "I23"},               // English and every other language
        {12, WebPage::WebSite, -1, "I23"},
        {0, WebPage::UpdateCheck, -1, "I26?s=I3&v=I4"},
        {9, WebPage::UpdateCheck, -1, "I25?s=I3&v=I4"},
        {2, WebPage::BannerOffer, 0, "I22"},
        {0, WebPage::BannerOffer, 1, "I20"},
        {2, WebPage::BannerOffer, 2, "I21"},
        {2, WebPage::BannerOffer, -1, ""},             // no offer was chosen
        {2, WebPage::BannerOffer, 3, ""},
        {2, 0, -1, ""},
        {2, 3, -1, ""},
        {2, 6, -1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WebPageAddress(info, c.language, c.kind, c.offer), QString::fromUtf8(c.address))
            << "language " << c.language << " kind " << c.kind << " offer " << c.offer;
}

TEST(WebAddress, MissingEntriesGiveNoAddress)
{
    const InfoTable empty;
    EXPECT_EQ(WebPageAddress(empty, 2, WebPage::WebSite), QString());
    EXPECT_EQ(WebPageAddress(empty, 2, WebPage::UpdateCheck), QString()) << "no query on nothing";
}

TEST(WebAddress, ProgramsOwnTableHoldsWebAddresses)
{
    InfoTable info;
    ASSERT_EQ(LoadInfoTable(info), 1);
    for (int language : {0, 2}) {
        for (int kind : {WebPage::WebSite, WebPage::UpdateCheck})
            EXPECT_TRUE(WebPageAddress(info, language, kind).startsWith(QStringLiteral("https://")))
                << language << " " << kind;
    }
}

} // namespace
