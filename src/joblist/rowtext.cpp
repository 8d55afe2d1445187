#include "joblist/rowtext.h"

QString RowText(std::int32_t id, const QStringList &columnTexts)
{
    QString text = QLatin1Char('\n') + QString::number(id) + QLatin1Char('\n');
    for (const QString &column : columnTexts)
        text += column + QLatin1Char('\n');
    return text;
}
