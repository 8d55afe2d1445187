/*
 * Registers the "overwrite" scene: the overwrite question for a deeply nested sample path with an
 * overlong file name, written at its minimum size and at 900 by 400.
 */
#include "shots.h"

#include "ui/overwritedialog.h"

namespace {

void overwriteQuestion(const shots::Context &context)
{
    const QString path = context.sampleFolder
                         + QStringLiteral("Music/Some Artist With A Long Name/An Album Title That Goes On/"
                                          "07 - A Song Whose Title Is Longer Than The Window.mp3");
    OverwriteDialog dialog(MakeOverwriteRequest(context.texts, path));
    context.saveMinAndLarge(&dialog, QStringLiteral("overwrite"), QSize(900, 400));
}

shots::Register scene(QStringLiteral("overwrite"), overwriteQuestion);

} // namespace
