/*
 * Keeps one inside/outside state for the hand cursor and retests the mouse position only once the
 * interval has passed.
 */
#include "ui/hovertracker.h"

int HoverTracker::track(QPoint mouse, const QRect &area, qint64 nowMs)
{
    const bool wasInside = inside;
    // A clock that went back (nowMs below lastTest) also forces a test, so a reset time source
    // cannot freeze the state.
    if (!tested || nowMs - lastTest >= IntervalMs || nowMs < lastTest) {
        tested = true;
        lastTest = nowMs;
        inside = mouse.x() >= area.x() && mouse.x() <= area.x() + area.width() && mouse.y() >= area.y()
                 && mouse.y() <= area.y() + area.height();
    }
    if (inside)
        return wasInside ? Inside : Entered;
    return wasInside ? Left : Outside;
}

HoverTracker &HoverTracker::shared()
{
    static HoverTracker tracker;
    return tracker;
}

QRect HoverTracker::defaultArea(int windowWidth, int x, int y, int width, int height)
{
    if (x == 0 || width == 0)
        return QRect(10, y, windowWidth - 20, height);
    return QRect(x, y, width, height);
}
