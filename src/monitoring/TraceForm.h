#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace Monitoring {

// Asks for the SQL trace level of a session: 1, 4 (binds), 8 (waits) or 12 (both).
class TTraceForm : public QDialog
{
    Q_OBJECT

public:
    explicit TTraceForm(QWidget *parent = nullptr);

    int Level() const;
    // Chooses the item of a level (1, 4, 8 or 12).
    void SetLevel(int level);

    QRadioButton *LevelButton(int index) const { return m_levels[index]; }
    QPushButton *btnTrace() const { return m_trace; }
    QPushButton *btnCancel() const { return m_cancel; }

private:
    QRadioButton *m_levels[4];
    QPushButton *m_trace;
    QPushButton *m_cancel;
};

// The statements that switch tracing of a session on and off: dbms_monitor from release 10
// on, dbms_system before it.
QString TraceEnableStatement(qint32 serverVersion, const QString &sid, const QString &serial,
                             int level);
QString TraceDisableStatement(qint32 serverVersion, const QString &sid, const QString &serial);

// Asks the level in the trace dialog and switches tracing on; false when nothing was sent or
// the statement failed.
bool SessionTraceEnable(const QString &sid, const QString &serial);
// Asks for confirmation and switches tracing off.
bool SessionTraceDisable(const QString &sid, const QString &serial);

} // namespace Monitoring
