#pragma once

#include <QString>

struct InfoTable;

// The program's web pages, by kind:
//   2  the page of a progress-banner offer (0, 1 or 2); none without an offer
//   4  the program's web site
//   5  the update check, with the program's identifier and version in the query
// Kinds 4 and 5 have a German page, used when the interface speaks German (language 0).
namespace WebPage {
inline constexpr int BannerOffer = 2;
inline constexpr int WebSite = 4;
inline constexpr int UpdateCheck = 5;
} // namespace WebPage

// The address to open for `kind`; empty for any other kind, a banner page without a valid offer,
// or an address that the information table does not hold.
QString WebPageAddress(const InfoTable &info, int language, int kind, int offer = -1);
