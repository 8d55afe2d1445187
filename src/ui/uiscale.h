#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <cmath>

// The window layouts are drawn for a desktop font whose line is 13 pixels high. With a larger
// desktop font every pixel measure grows by the same factor so that no text is cut off; a
// smaller font keeps the measures as they are.
inline double UiScale(const QFont &font)
{
    const double ratio = QFontMetrics(font).height() / 13.0;
    return ratio > 1.0 ? ratio : 1.0;
}

inline int Scaled(int pixels, double scale)
{
    return static_cast<int>(std::lround(pixels * scale));
}

inline QRect Scaled(const QRect &r, double scale)
{
    return QRect(Scaled(r.x(), scale), Scaled(r.y(), scale), Scaled(r.width(), scale), Scaled(r.height(), scale));
}
