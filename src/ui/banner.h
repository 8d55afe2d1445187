#pragma once

#include "platform/texttable.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

#include <optional>

class RandomSource;
struct ProgramPictures;

// A word-wrapped text to draw on a transparent image.
struct TextImageRequest
{
    QString text;
    QRgb color = 0;            // ARGB; 0 means opaque black
    std::optional<QFont> font; // the default font when not given
    int alignment = 1;         // 1 left, 2 right, 3 centred; anything else is left
    int wrapWidth = 0;         // pixels; 0 or less: no wrapping
};

// The text of `request` on a transparent image as wide as its widest line and as tall as its
// lines together; a null image when there is nothing to draw. Words end at a space or a line
// feed; a word that would make a non-empty line wider than the wrap width starts the next line.
QImage renderTextImage(const TextImageRequest &request);

// The even mix of two colours: per channel a * f + b * (1 - f), rounded; the result is opaque.
QColor MixColors(const QColor &a, const QColor &b, double f);

// The banner of the progress window: an invitation to one of three offers, with an icon at the
// right, a headline in a randomly tinted colour and a small green label under it. Offer, texts,
// icon and drawing style are chosen anew for each batch.
struct Banner
{
    static constexpr int Width = 340;
    static constexpr int Height = 60;

    QImage image;        // Width x Height; null when the banner could not be drawn
    int offer = -1;      // 0..2, the page a click opens; -1 when none was chosen
    int style = 0;       // 1 or 2
    QString headline;    // as drawn, before wrapping
    QString label;
    int iconNumber = 0;  // picture number 6..11
    int headlineHeight = 0;
    QRect labelBox;
    int headlinePointSize = 0; // smaller than the style's size when the headline had to shrink
};

// The colours the banner takes from the desktop.
struct BannerColors
{
    QColor windowText = Qt::black;
    QColor buttonFace = QColor(240, 240, 240);
};

// Draws a banner with the choices drawn from `random`. Returns false (and a banner without
// image) when the chosen icon is missing or nothing could be drawn.
bool buildBanner(const TextTable &texts, const ProgramPictures &pictures, RandomSource &random,
                 const BannerColors &colors, Banner &banner);
