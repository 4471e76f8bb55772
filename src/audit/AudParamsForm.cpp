/*
 * Edits the static audit initialization parameters. load fills the controls from the server's
 * current values and from the choices that its version number allows; any later change enables the
 * button; Statements turns the controls back into ALTER SYSTEM statements for the same version.
 * Execute runs the dialog, asks for confirmation and sends each statement in turn. Text values are
 * wrapped by quoted, and the syslog level is read and written only when the version is above
 * 1001999999.
 */
#include "AudParamsForm.h"

#include "core/DialogButtons.h"
#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/Modal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Audit {

namespace {

// The empty first entry lets the facility, and with it the whole syslog level, be left unset.
const char *const facilities[] = {"",       "USER",   "LOCAL0", "LOCAL1", "LOCAL2", "LOCAL3",
                                  "LOCAL4", "LOCAL5", "LOCAL6", "LOCAL7", "SYSLOG", "DAEMON",
                                  "KERN",   "MAIL",   "AUTH",   "LPR",    "NEWS",   "UUCP",
                                  "CRON"};
const char *const priorities[] = {"NOTICE", "INFO", "DEBUG", "WARNING",
                                  "ERR",    "CRIT", "ALERT", "EMERG"};

// A parameter value in double quotes, as one item: quotes inside it cannot end it early.
QString quoted(const QString &value)
{
    // Example: a folder typed as a"b becomes "ab", so the value stays one quoted item.
    QString inner = value;
    inner.remove(QLatin1Char('"'));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString paramText(const QString &name)
{
    try {
        return Core::TMainDM::ValueText(Core::MainDM->GetParamValue(name));
    } catch (const Oracle::OracleError &) {
        return QString();
    }
}

} // namespace

QStringList TAudParamsForm::TrailChoices(qint32 v)
{
    QStringList choices = {QStringLiteral("FALSE"), QStringLiteral("TRUE")};
    // Trace for 1001000000: being above 899999999 adds NONE, DB and OS, and lying between
    // 1000999999 and 1002000000 adds DB_EXTENDED, giving six choices. A version of 800000000 gets
    // only FALSE and TRUE.
    if (v > 899999999)
        choices << QStringLiteral("NONE") << QStringLiteral("DB") << QStringLiteral("OS");
    if (v > 1000999999 && v < 1002000000)
        choices << QStringLiteral("DB_EXTENDED");
    if (v > 1001999999)
        choices << QStringLiteral("DB,EXTENDED") << QStringLiteral("XML")
                << QStringLiteral("XML,EXTENDED");
    return choices;
}

TAudParamsForm::TAudParamsForm(QWidget *parent)
    : QDialog(parent)
    , m_trail(new QComboBox(this))
    , m_sysOperations(new QComboBox(this))
    , m_fileDest(new QLineEdit(this))
    , m_facility(new QComboBox(this))
    , m_priority(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Параметры инициализации аудита"));
    m_trail->setToolTip(QStringLiteral("Включает или выключает аудит базы данных"));
    m_sysOperations->addItems({QStringLiteral("TRUE"), QStringLiteral("FALSE")});
    m_sysOperations->setToolTip(QStringLiteral(
        "Разрешает или запрещает аудит SQL операций пользователей подключённых с привилегиями  "
        "SYSDBA или SYSOPER (кроме SQL операторов выполненных внутри PL/SQL процедур и "
        "функций). "));
    m_fileDest->setToolTip(QStringLiteral(
        "Определяет  директорию операционной системы для журнала аудита в случае установки "
        "параметра AUDIT_FILE_DEST в значения os, xml, или xml, extended. "));
    m_fileDest->setMinimumWidth(300);
    for (const char *f : facilities)
        m_facility->addItem(QLatin1String(f));
    for (const char *p : priorities)
        m_priority->addItem(QLatin1String(p));
    const QString syslogHint =
        QStringLiteral("Разрешает запись аудита в системный журнал с использованием утилиты SYSLOG");
    m_facility->setToolTip(syslogHint);
    m_priority->setToolTip(syslogHint);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("AUDIT_TRAIL:"), m_trail);
    form->addRow(QStringLiteral("AUDIT_SYS_OPERATIONS:"), m_sysOperations);
    form->addRow(QStringLiteral("AUDIT_FILE_DEST:"), m_fileDest);
    auto *syslog = new QHBoxLayout;
    syslog->addWidget(m_facility);
    syslog->addWidget(m_priority);
    form->addRow(QStringLiteral("AUDIT_SYSLOG_LEVEL:"), syslog);
    layout->addLayout(form);
    const Core::DialogButtons buttons = Core::CreateDialogButtons(this, QStringLiteral("Изменить"));
    m_ok = buttons.accept;
    layout->addWidget(buttons.box);

    load();
    // load runs before the connections are made, so filling the controls never enables the button;
    // the button is turned off here and enabled by the user's first change.
    m_ok->setEnabled(false);
    connect(m_trail, &QComboBox::currentIndexChanged, this, &TAudParamsForm::changed);
    connect(m_sysOperations, &QComboBox::currentIndexChanged, this, &TAudParamsForm::changed);
    connect(m_fileDest, &QLineEdit::textEdited, this, &TAudParamsForm::changed);
    connect(m_facility, &QComboBox::currentIndexChanged, this, [this] {
        // An empty facility clears the priority as well, so a priority is never left without a
        // facility.
        if (m_facility->currentText().isEmpty())
            m_priority->setCurrentIndex(-1);
        changed();
    });
    connect(m_priority, &QComboBox::currentIndexChanged, this, &TAudParamsForm::changed);
}

void TAudParamsForm::load()
{
    const qint32 v = Core::MainDM->ServerVersion;
    m_trail->addItems(TrailChoices(v));
    // Both boxes start unselected, so they show nothing when the level is absent or could not be
    // read.
    m_facility->setCurrentIndex(-1);
    m_priority->setCurrentIndex(-1);
    bool syslog = false;
    if (v > 1001999999) {
        QVariant level;
        try {
            syslog = Core::MainDM->FindParamValue(QStringLiteral("audit_syslog_level"), level);
        } catch (const Oracle::OracleError &) {
        }
        const QString text = Core::TMainDM::ValueText(level);
        if (syslog && !text.isEmpty()) {
            const int dot = text.indexOf(QLatin1Char('.'));
            // left(-1) returns the whole text, so a level without a dot sets only the facility,
            // while "local1.warning" sets LOCAL1 and WARNING. A text that is not in the list gives
            // index -1 and leaves the box empty.
            m_facility->setCurrentIndex(m_facility->findText(text.left(dot).toUpper()));
            if (dot >= 0)
                m_priority->setCurrentIndex(m_priority->findText(text.mid(dot + 1).toUpper()));
        }
    }
    // The syslog boxes are usable only when the parameter was found, and Statements checks this
    // before writing the level.
    m_facility->setEnabled(syslog);
    m_priority->setEnabled(syslog);
    // findText returns -1 for a value that is not among this version's choices, leaving the box
    // with no selection.
    m_trail->setCurrentIndex(m_trail->findText(paramText(QStringLiteral("audit_trail"))));
    m_fileDest->setText(paramText(QStringLiteral("audit_file_dest")));
    // Below 900000000 the box is disabled, and Statements sends no audit_sys_operations on such
    // servers.
    if (v < 900000000)
        m_sysOperations->setEnabled(false);
    else
        m_sysOperations->setCurrentIndex(
            m_sysOperations->findText(paramText(QStringLiteral("audit_sys_operations")).toUpper()));
}

void TAudParamsForm::changed()
{
    m_ok->setEnabled(true);
}

QStringList TAudParamsForm::Statements(qint32 v) const
{
    // Both texts are quoted, so a trail such as DB,EXTENDED is sent as one value.
    const QString trail = quoted(m_trail->currentText());
    const QString dest = quoted(m_fileDest->text());
    QStringList out;
    // Below 900000000 the statements have no SCOPE clause; from that version on, each one writes
    // to the server parameter file.
    if (v < 900000000) {
        out << QStringLiteral("ALTER SYSTEM SET audit_trail = ") + trail
            << QStringLiteral("ALTER SYSTEM SET audit_file_dest = ") + dest +
                   QStringLiteral(" DEFERRED");
    } else {
        out << QStringLiteral("ALTER SYSTEM SET audit_trail = ") + trail +
                   QStringLiteral(" SCOPE=SPFILE")
            << QStringLiteral("ALTER SYSTEM SET audit_file_dest = ") + dest +
                   QStringLiteral(" DEFERRED SCOPE = SPFILE");
        // The parameter came with 9.2; a choice made there is sent too.
        const QString sysOperations = m_sysOperations->currentText();
        if (v >= 902000000 && m_sysOperations->isEnabled() && !sysOperations.isEmpty())
            out << QStringLiteral("ALTER SYSTEM SET audit_sys_operations = ") + sysOperations +
                       QStringLiteral(" SCOPE=SPFILE");
    }
    // The level is sent as "FACILITY.PRIORITY", or as the facility alone when no priority is
    // chosen. Nothing is sent when the facility is empty or the boxes are disabled.
    if (v > 1001999999 && m_facility->isEnabled() && !m_facility->currentText().isEmpty()) {
        QString level = m_facility->currentText();
        if (!m_priority->currentText().isEmpty())
            level += QLatin1Char('.') + m_priority->currentText();
        out << QStringLiteral("ALTER SYSTEM SET audit_syslog_level = ") + quoted(level) +
                   QStringLiteral(" SCOPE=SPFILE");
    }
    return out;
}

void TAudParamsForm::Execute()
{
    TAudParamsForm dialog;
    if (Core::execModal(dialog) != QDialog::Accepted)
        return;
    if (Core::AskYesNo(
            QStringLiteral("Вы уверены, что хотите изменить параметры инициализации аудита?")) !=
        Core::TDialogForm::ResultYes)
        return;
    // The statements are built for the version read now, the same value load used to fill the
    // choices.
    for (const QString &sql : dialog.Statements(Core::MainDM->ServerVersion))
        Core::MainDM->ExecSQL(sql);
}

} // namespace Audit
