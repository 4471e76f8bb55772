#include "JobLog.h"

#include "core/OperationLog.h"
#include "listforms/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace Scheduler {

namespace JobLogLabel {
const QString Action = QStringLiteral("Действие:");
const QString Job = QStringLiteral("Идентификатор:");
const QString Owner = QStringLiteral("Владелец:");
const QString NextDate = QStringLiteral("Дата следующего выполнения:");
const QString Interval = QStringLiteral("Интервал:");
const QString RemovedInterval = QStringLiteral("Итервал:");
const QString What = QStringLiteral("PL/SQL:");
const QString OldNextDate = QStringLiteral("Дата следующего выполнения (старое значение):");
const QString NewNextDate = QStringLiteral("Дата следующего выполнения (новое значение):");
const QString OldWhat = QStringLiteral("PL/SQL (старое значение):");
const QString NewWhat = QStringLiteral("PL/SQL (новое значение):");
const QString OldInterval = QStringLiteral("Интервал (старое значение):");
const QString NewInterval = QStringLiteral("Интервал (новое значение): ");
const QString OldNls = QStringLiteral("NLS_ENV стар.:");
const QString NewNls = QStringLiteral("NLS_ENV нов.:");
} // namespace JobLogLabel

namespace {

int tabsAfter(const QString &label)
{
    using namespace JobLogLabel;
    static const QHash<QString, int> tabs = {
        {Action, 5},      {Job, 5},         {Owner, 5},       {NextDate, 3},
        {Interval, 5},    {RemovedInterval, 5}, {What, 6},    {OldNextDate, 1},
        {NewNextDate, 1}, {OldWhat, 2},     {NewWhat, 2},     {OldInterval, 3},
        {NewInterval, 3}, {OldNls, 5},      {NewNls, 5},
    };
    return tabs.value(label, 1);
}

const QString crLf = QStringLiteral("\r\n");

} // namespace

QString JobLogDate(const QDateTime &value)
{
    return Core::OperationLog::StampText(value);
}

QString JobLogEntry(const QString &heading, const QVector<JobLogLine> &lines)
{
    QString entry = heading + crLf + crLf;
    for (const JobLogLine &line : lines)
        entry += line.label + QString(tabsAfter(line.label), QLatin1Char('\t')) + line.value + crLf;
    return entry;
}

bool WriteJobLog(const QString &path, const QString &entry)
{
    if (entry.isEmpty())
        return true;
    const QFileInfo info(path);
    if (!info.exists())
        QDir().mkdir(info.absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray bytes = ListForms::ToCp1251(entry);
    bytes += "\r\n";
    return file.write(bytes) == bytes.size();
}

} // namespace Scheduler
