#include "TraceForm.h"

#include "SessionActions.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/Modal.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Monitoring {

namespace {

constexpr int traceLevels[] = {1, 4, 8, 12};
// Releases from 10 on trace through dbms_monitor.
constexpr qint32 lastRelease9 = 999999999;

// An empty or malformed SID leaves no session to act on.
bool sessionChosen(const QString &sid, const QString &serial)
{
    if (IsSessionNumber(sid) && IsSessionNumber(serial))
        return true;
    Core::ShowError(QStringLiteral("Сеанс не выбран"));
    return false;
}

} // namespace

TTraceForm::TTraceForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Трассировка сеанса"));
    auto *group = new QGroupBox(QStringLiteral("Уровень трассировки"), this);
    auto *groupLayout = new QVBoxLayout(group);
    const QString captions[] = {
        QStringLiteral("1- Базовая информация"),
        QStringLiteral("4- Значениях связываемых переменных (bind variables)"),
        QStringLiteral("8 - События ожидания (wait events)"),
        QStringLiteral("12 - Комбинация уровней 4 и 8"),
    };
    for (int i = 0; i < 4; ++i) {
        m_levels[i] = new QRadioButton(captions[i], group);
        groupLayout->addWidget(m_levels[i]);
    }
    m_levels[0]->setChecked(true);

    m_trace = new QPushButton(QStringLiteral("Трассировать"), this);
    m_trace->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(m_trace, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_trace);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

int TTraceForm::Level() const
{
    for (int i = 0; i < 4; ++i) {
        if (m_levels[i]->isChecked())
            return traceLevels[i];
    }
    return traceLevels[0];
}

void TTraceForm::SetLevel(int level)
{
    for (int i = 0; i < 4; ++i)
        m_levels[i]->setChecked(traceLevels[i] == level);
}

QString TraceEnableStatement(qint32 serverVersion, const QString &sid, const QString &serial,
                             int level)
{
    if (serverVersion > lastRelease9) {
        const bool waits = level == 8 || level == 12;
        const bool binds = level == 4 || level == 12;
        return QStringLiteral("BEGIN sys.dbms_monitor.session_trace_enable(%1,%2,%3,%4); END;")
            .arg(sid, serial, waits ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                 binds ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    return QStringLiteral("BEGIN sys.dbms_system.set_sql_trace_in_session(%1,%2,TRUE); "
                          "sys.dbms_system.set_ev(%1,%2,10046,%3,''); END;")
        .arg(sid, serial, QString::number(level));
}

QString TraceDisableStatement(qint32 serverVersion, const QString &sid, const QString &serial)
{
    if (serverVersion > lastRelease9)
        return QStringLiteral("BEGIN sys.dbms_monitor.session_trace_disable(%1,%2); END;")
            .arg(sid, serial);
    return QStringLiteral("BEGIN sys.dbms_system.set_sql_trace_in_session(%1,%2,FALSE); END;")
        .arg(sid, serial);
}

bool SessionTraceEnable(const QString &sid, const QString &serial)
{
    if (!sessionChosen(sid, serial))
        return false;
    TTraceForm form;
    form.setWindowTitle(QStringLiteral("Трассировка сеанса SID = ") + sid);
    if (Core::execModal(form) != QDialog::Accepted)
        return false;
    return Core::MainDM->ExecSQL(
        TraceEnableStatement(Core::MainDM->ServerVersion, sid, serial, form.Level()));
}

bool SessionTraceDisable(const QString &sid, const QString &serial)
{
    if (!sessionChosen(sid, serial))
        return false;
    if (Core::AskYesNo(QStringLiteral("Выключить трассировку сеанса ") +
                       Core::RedName(QStringLiteral("SID=") + sid) + QStringLiteral(" ?")) !=
        Core::TDialogForm::ResultYes)
        return false;
    return Core::MainDM->ExecSQL(TraceDisableStatement(Core::MainDM->ServerVersion, sid, serial));
}

} // namespace Monitoring
