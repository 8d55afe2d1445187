/*
 * Status-bar count: the no-files text below 1, else label, ": " and number.
 */
#include "joblist/listcount.h"

#include "platform/texttable.h"

QString ListCountText(const TextTable &texts, qint64 count)
{
    if (count <= 0)
        return texts.text(TextId::StatusBarNoFiles);
    return texts.text(TextId::StatusBarFiles) + QStringLiteral(": ") + QString::number(count);
}
