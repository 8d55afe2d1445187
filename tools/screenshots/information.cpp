/*
 * Registers the "information" scene: the information window saved at its minimum size and at most
 * 900 x 700.
 */
#include "shots.h"

#include "ui/informationwindow.h"

namespace {

void informationWindow(const shots::Context &context)
{
    InformationWindow window(context.texts, context.info);
    context.saveMinAndLarge(&window, QStringLiteral("information"), QSize(900, 700));
}

shots::Register scene(QStringLiteral("information"), informationWindow);

} // namespace
