#pragma once

#include <QString>
#include <QVariant>

// The few pieces of the application core that the list framework calls, gathered in one place
// so that each call site stays the same while the core's own versions are wired in.
namespace ListForms::Internal {

QString formatSize(const QVariant &bytes);
QString formatIntervalSec(qint64 seconds);
void showError(const QString &message);

} // namespace ListForms::Internal
