#pragma once

#include <QPoint>
#include <QRect>
#include <QtGlobal>

// Decides whether the mouse is over a link-like area, for the hand cursor. The position test runs
// at most once every 75 ms; in between the last inside/outside state is reused, so a burst of
// mouse movements costs next to nothing and never reports "entered" twice in a row.
class HoverTracker
{
public:
    enum Result : int { Entered = 1, Inside = 2, Left = -1, Outside = -2 };
    static constexpr qint64 IntervalMs = 75;

    // `mouse` and `area` in the same coordinates; the area's edges count as inside (the right
    // and bottom edges at left + width and top + height).
    int track(QPoint mouse, const QRect &area, qint64 nowMs);

    // The program's one tracker, shared by every window (one entered/left state for all).
    static HoverTracker &shared();

    // The area when no control is given: with x or width 0 the row runs from 10 pixels from the
    // window's left edge to 10 pixels from its right edge.
    static QRect defaultArea(int windowWidth, int x, int y, int width, int height);

private:
    bool tested = false;
    bool inside = false;
    qint64 lastTest = 0;
};

// Whether the result asks for the hand cursor.
inline bool HoverShowsHand(int result)
{
    return result == HoverTracker::Entered || result == HoverTracker::Inside;
}
