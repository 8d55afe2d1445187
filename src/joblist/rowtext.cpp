#include "joblist/rowtext.h"

QString RowText(std::int32_t id, const QStringList &columnTexts)
{
    QString text = QLatin1Char('\n') + QString::number(id) + QLatin1Char('\n');
    for (QString column : columnTexts) {
        // A line feed inside a tag or a file name would end the column early and shift every
        // later column of the row.
        column.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += column + QLatin1Char('\n');
    }
    return text;
}
