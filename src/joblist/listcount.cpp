#include "joblist/listcount.h"

#include "platform/texttable.h"

QString ListCountText(const TextTable &texts, qint64 count)
{
    if (count <= 0)
        return texts.text(101);
    return texts.text(102) + QStringLiteral(": ") + QString::number(count);
}
