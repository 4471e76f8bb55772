#include "Formatters.h"

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>

#include <cmath>
#include <stdexcept>

namespace Core {

namespace {

QString withUnit(qint64 value, const char *unit)
{
    return QStringLiteral("%1 %2").arg(value, -2).arg(QString::fromUtf8(unit));
}

double toNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return static_cast<double>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return static_cast<double>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const QString text = value.toString().trimmed();
        double number = QLocale::c().toDouble(text, &ok);
        if (!ok)
            number = QLocale().toDouble(text, &ok);
        if (ok)
            return number;
        break;
    }
    default:
        break;
    }
    throw std::invalid_argument(
        QStringLiteral("\"%1\" не является числом").arg(value.toString()).toStdString());
}

} // namespace

QString FormatInterval(qint64 milliseconds)
{
    if (milliseconds < 1000)
        return withUnit(milliseconds, "мсек.");
    if (milliseconds < 60000)
        return withUnit(milliseconds / 1000, "сек.");
    if (milliseconds < 3600000)
        return withUnit(milliseconds / 60000, "мин.");
    if (milliseconds < 86400000)
        return withUnit(milliseconds / 3600000, "час.");
    return withUnit(milliseconds / 86400000, "дн.");
}

QString FormatIntervalSec(qint64 seconds)
{
    // Under a minute in seconds, "0 сек." included; above it as the millisecond form.
    if (seconds < 60)
        return withUnit(seconds, "сек.");
    return FormatInterval(seconds * 1000);
}

double ScaleSize(const QVariant &bytes, int &steps)
{
    double value = toNumber(bytes);
    steps = 0;
    while (value > 1024) {
        value /= 1024;
        ++steps;
    }
    return value;
}

QString FormatSize(const QVariant &bytes)
{
    static const char *const units[] = {" байт", " Кб", " Мб", " Гб", " Тб"};
    int steps = 0;
    const double value = ScaleSize(bytes, steps);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', 2);
    const QString decimalPoint = locale.decimalPoint();
    if (text.contains(decimalPoint)) {
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(decimalPoint))
            text.chop(decimalPoint.size());
    }
    if (steps >= 0 && steps <= 4)
        text += QString::fromUtf8(units[steps]);
    return text;
}

double ReduceSize(const QVariant &bytes, int &steps)
{
    double value = toNumber(bytes);
    steps = 0;
    while (value > 1024) {
        const double reduced = value / 1024;
        if (reduced != std::floor(reduced))
            break;
        value = reduced;
        ++steps;
    }
    return value;
}

QString SizeUnitLetter(int steps)
{
    switch (steps) {
    case 1:
        return QStringLiteral("K");
    case 2:
        return QStringLiteral("M");
    case 3:
        return QStringLiteral("G");
    default:
        return QString();
    }
}

qint64 UnitsToBytes(int steps, double value)
{
    for (int i = 0; i < steps; ++i)
        value *= 1024;
    return static_cast<qint64>(value);
}

qint64 UnitsToBytes(int steps, qint64 value)
{
    for (int i = 0; i < steps; ++i)
        value *= 1024;
    return value;
}

QString ModeNameToConnectMode(const QString &modeName)
{
    if (modeName.isEmpty() || modeName.compare(QLatin1String("NORMAL"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("cmNormal");
    if (modeName.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("cmSysDBA");
    if (modeName.compare(QLatin1String("SYSOPER"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("cmSysOper");
    return QString();
}

QString ConnectModeToModeName(const QString &connectMode)
{
    if (connectMode.compare(QLatin1String("cmSysDBA"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SYSDBA");
    if (connectMode.compare(QLatin1String("cmSysOper"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SYSOPER");
    return QString();
}

QString ConnectModeOption(Oracle::ConnectMode mode)
{
    switch (mode) {
    case Oracle::ConnectMode::SysDba:
        return QStringLiteral("cmSysDBA");
    case Oracle::ConnectMode::SysOper:
        return QStringLiteral("cmSysOper");
    case Oracle::ConnectMode::Normal:
        break;
    }
    return QStringLiteral("cmNormal");
}

std::optional<Oracle::ConnectMode> ConnectModeOfOption(const QString &option)
{
    for (Oracle::ConnectMode mode :
         {Oracle::ConnectMode::Normal, Oracle::ConnectMode::SysDba, Oracle::ConnectMode::SysOper}) {
        if (option.compare(ConnectModeOption(mode), Qt::CaseInsensitive) == 0)
            return mode;
    }
    return std::nullopt;
}

std::optional<Oracle::ConnectMode> ConnectModeOfName(const QString &modeName)
{
    return ConnectModeOfOption(ModeNameToConnectMode(modeName));
}

QString UpdateTimeText()
{
    return QStringLiteral("Обновление: ") +
           QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

DaysTime SplitSeconds(quint32 seconds)
{
    DaysTime parts;
    parts.days = static_cast<quint16>(seconds / 86400);
    parts.hours = static_cast<quint16>(seconds % 86400 / 3600);
    parts.minutes = static_cast<quint16>(seconds % 3600 / 60);
    parts.seconds = static_cast<quint16>(seconds % 60);
    return parts;
}

qint64 JoinSeconds(quint16 days, quint16 hours, quint16 minutes, quint16 seconds)
{
    return qint64(days) * 86400 + qint64(hours) * 3600 + qint64(minutes) * 60 + seconds;
}

QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) <= QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) <= QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString IfEmpty(const QString &text, const QString &replacement)
{
    return TrimBlanks(text).isEmpty() ? replacement : text;
}

QString RemoveChars(const QString &text, const QString &characters)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!characters.contains(c))
            result += c;
    }
    return result;
}

QString ShortVersion(const QString &version)
{
    QString text = version;
    for (int step = 0; step < 2 && text.endsWith(QLatin1String(".0")); ++step)
        text.chop(2);
    return text;
}

QString FileVersionText(const QString &buildVersion)
{
    // A version resource always holds four numbers; the build's version may give fewer.
    QStringList numbers = buildVersion.split(QLatin1Char('.'));
    while (numbers.size() < 4)
        numbers << QStringLiteral("0");
    return ShortVersion(numbers.join(QLatin1Char('.')));
}

QString GetFileVersion()
{
    return FileVersionText(QStringLiteral(QUVINTA_VERSION));
}

QString RandomPassword()
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString alphabet = letters + QStringLiteral("0123456789$_#");
    QRandomGenerator *random = QRandomGenerator::system();
    QString password;
    password += letters.at(random->bounded(int(letters.size())));
    for (int i = 0; i < 28; ++i)
        password += alphabet.at(random->bounded(int(alphabet.size())));
    return password;
}

} // namespace Core
