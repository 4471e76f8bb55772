#include "CoreLinks.h"

#include "core/Modal.h"

#include <QLocale>
#include <QMessageBox>

namespace ListForms::Internal {

// Interim bodies until the core's formatters and message box are in place; only these three
// functions change when they are.

QString formatSize(const QVariant &bytes)
{
    static const char *const units[] = {" байт", " Кб", " Мб", " Гб", " Тб"};
    long double value = bytes.toDouble();
    int step = 0;
    while (value > 1024) {
        value /= 1024;
        ++step;
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(double(value), 'f', 2);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return step <= 4 ? text + QString::fromUtf8(units[step]) : text;
}

QString formatIntervalSec(qint64 seconds)
{
    const auto unit = [](qint64 n, const char *name) {
        return QString::asprintf("%-2lld ", n) + QString::fromUtf8(name);
    };
    if (seconds < 60)
        return unit(seconds, "сек.");
    if (seconds < 3600)
        return unit(seconds / 60, "мин.");
    if (seconds < 86400)
        return unit(seconds / 3600, "час.");
    return unit(seconds / 86400, "дн.");
}

void showError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quvinta for Oracle"), message,
                    QMessageBox::Close);
    Core::execModal(box);
}

} // namespace ListForms::Internal
