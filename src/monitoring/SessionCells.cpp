#include "SessionCells.h"

#include "core/Formatters.h"
#include "listforms/VSTModel.h"
#include "listforms/VSTUtils.h"

#include <QBrush>
#include <QColor>

#include <cmath>

namespace Monitoring {

namespace {

using ListForms::VSTCellValue;
using ListForms::VSTIsColumn;

QVariant value(const ListForms::VSTModel &model, int node, const char *name)
{
    return ListForms::VSTGetNodeValue(model, node, QLatin1String(name));
}

// Seconds shown as a duration; nothing for NULL.
QString secondsText(const QVariant &seconds)
{
    if (!seconds.isValid() || seconds.isNull())
        return QString();
    return Core::FormatInterval(qint64(seconds.toDouble() * 1000));
}

const qint64 longCallMilliseconds = 60000;

} // namespace

QVariant SpecialWaitText(const QVariant &waitTime, const QVariant &secondsInWait)
{
    switch (waitTime.toLongLong()) {
    case -2:
        return QString();
    case -1:
        return QStringLiteral("< 10 мсек.");
    case 0:
        return secondsText(secondsInWait);
    default:
        return QVariant();
    }
}

QString SessionCellText(const ListForms::VSTModel &model, int node, int column)
{
    if (column < 0 || column >= model.columns().size())
        return QString();
    if (VSTIsColumn(model, column, "LAST_CALL_ET"))
        return secondsText(VSTCellValue(model, node, column));
    if (VSTIsColumn(model, column, "SECONDS_IN_WAIT")) {
        const QVariant &seconds = VSTCellValue(model, node, column);
        if (!seconds.isValid())
            return QString();
        const QVariant waitTime = value(model, node, "WAIT_TIME");
        const QVariant special = SpecialWaitText(waitTime, seconds);
        return special.isValid() ? special.toString() : Core::FormatInterval(waitTime.toLongLong());
    }
    if (VSTIsColumn(model, column, "RSSIZE")) {
        const QVariant &size = VSTCellValue(model, node, column);
        return size.isValid() ? Core::FormatSize(size) : QString();
    }
    return ListForms::VSTGetCellText(model, node, column);
}

QVariant SessionCellStyle(const ListForms::VSTModel &model, int node, int column, int role)
{
    if (role != Qt::ForegroundRole || column < 0 || column >= model.columns().size())
        return QVariant();
    if (VSTIsColumn(model, column, "STATUS")) {
        const QString status = VSTCellValue(model, node, column).toString();
        if (status == QLatin1String("ACTIVE"))
            return QBrush(Qt::red);
        if (status == QLatin1String("KILLED"))
            return QBrush(QColor(192, 192, 192));
    } else if (VSTIsColumn(model, column, "LAST_CALL_ET")) {
        const QVariant &seconds = VSTCellValue(model, node, column);
        if (seconds.isValid() && seconds.toDouble() * 1000 > longCallMilliseconds &&
            value(model, node, "STATUS").toString() == QLatin1String("ACTIVE"))
            return QBrush(Qt::red);
    }
    return QVariant();
}

QString SessionPageCellText(const ListForms::VSTModel &model, int node, int column)
{
    if (column < 0 || column >= model.columns().size())
        return QString();
    const QVariant &cell = VSTCellValue(model, node, column);
    if (VSTIsColumn(model, column, "RSSIZE"))
        return cell.isValid() ? Core::FormatSize(cell) : QString();
    if (VSTIsColumn(model, column, "TIME_WAITED") || VSTIsColumn(model, column, "AVERAGE_WAIT") ||
        VSTIsColumn(model, column, "MAX_WAIT")) {
        if (!cell.isValid())
            return QString();
        return Core::FormatInterval(qint64(std::trunc(cell.toDouble())) * 10);
    }
    return ListForms::VSTGetCellText(model, node, column);
}

} // namespace Monitoring
