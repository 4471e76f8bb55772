/*
 * Edits the four undo initialization parameters and turns the edits into ALTER SYSTEM statements.
 * Change builds the dialog, and load reads the current values from the server and remembers them
 * before the dialog runs modally. Statements compares every control with its remembered value and
 * emits a line only for what differs. managementRules keeps the controls in step with the chosen
 * mode, and changed enables Изменить and SQL on the first user edit, with m_loading silencing it
 * while the code itself sets values. btnChangeClick executes the statements after a confirmation,
 * while btnSQLClick only shows them in the SQL editor.
 */
#include "UndoInitParamsForm.h"

#include "UndoForm.h"

#include "core/DialogForm.h"
#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/Modal.h"
#include "core/SqlQuote.h"
#include "listforms/SqlEditForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace Storage {

namespace {

// A spin box from 0 to maximum, so the day, hour, minute and second fields each hold one part of
// the retention.
QSpinBox *spin(QWidget *parent, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setRange(0, maximum);
    return box;
}

} // namespace

TUndoInitParamsForm::TUndoInitParamsForm(QWidget *parent)
    : QDialog(parent)
    , m_management(new QComboBox(this))
    , m_tablespace(new QComboBox(this))
    , m_day(spin(this, 31))
    , m_hour(spin(this, 23))
    , m_min(spin(this, 59))
    , m_sec(spin(this, 59))
    , m_secLabel(new QLabel(QStringLiteral("секунд"), this))
    , m_rollbackSegments(new QLineEdit(this))
    , m_change(new QPushButton(QStringLiteral("Изменить"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_sql(new QPushButton(QStringLiteral("SQL"), this))
{
    setObjectName(QStringLiteral("UndoInitParamsForm"));
    setWindowTitle(QStringLiteral("Параметры инициализации отмены"));
    m_management->addItems({QStringLiteral("Автоматическое"), QStringLiteral("Ручное")});
    m_management->setToolTip(QStringLiteral("Переключает управление пространством отмены \n"
                                            "в автоматический или ручной режим.\n"
                                            "Параметр UNDO_MANAGEMENT"));
    m_tablespace->setToolTip(
        QStringLiteral("Используемое табличное пространство отмены при старте экземпляра.\n"
                       "Параметр UNDO_TABLESPACE.\n"
                       "При ручном управлении отменой параметр не должен быть задан."));
    m_rollbackSegments->setToolTip(
        QStringLiteral("Список используемых сегментов отката. \nПараметр ROLLBACK_SEGMENTS. \n"
                       "Игнорируется при автоматическом управлении пространством отмены."));
    // Both buttons stay off until changed runs outside loading.
    m_change->setEnabled(false);
    m_sql->setEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->addWidget(new QLabel(QStringLiteral("Управление:"), this), 0, 0);
    grid->addWidget(m_management, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Табличное пространство:"), this), 1, 0);
    grid->addWidget(m_tablespace, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Время удержания:"), this), 2, 0);
    auto *retention = new QHBoxLayout;
    retention->addWidget(m_day);
    retention->addWidget(new QLabel(QStringLiteral("дней"), this));
    retention->addWidget(m_hour);
    retention->addWidget(new QLabel(QStringLiteral("часов"), this));
    retention->addWidget(m_min);
    retention->addWidget(new QLabel(QStringLiteral("минут"), this));
    retention->addWidget(m_sec);
    retention->addWidget(m_secLabel);
    grid->addLayout(retention, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Сегменты отката:"), this), 3, 0);
    grid->addWidget(m_rollbackSegments, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_sql);
    buttons->addStretch(1);
    buttons->addWidget(m_change);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // Switching the mode re-applies the rules, which in turn marks the dialog changed.
    connect(m_management, &QComboBox::currentIndexChanged, this,
            &TUndoInitParamsForm::managementRules);
    connect(m_tablespace, &QComboBox::currentIndexChanged, this, &TUndoInitParamsForm::changed);
    for (QSpinBox *box : {m_day, m_hour, m_min, m_sec})
        connect(box, &QSpinBox::valueChanged, this, &TUndoInitParamsForm::changed);
    connect(m_rollbackSegments, &QLineEdit::textChanged, this, &TUndoInitParamsForm::changed);
    connect(m_change, &QPushButton::clicked, this, &TUndoInitParamsForm::btnChangeClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_sql, &QPushButton::clicked, this, &TUndoInitParamsForm::btnSQLClick);
}

void TUndoInitParamsForm::load()
{
    // Set for the whole read so that changed ignores every signal fired while the controls are
    // filled.
    m_loading = true;
    Core::TMainDM &dm = *Core::MainDM;
    const QString management =
        (dm.UsesSPFile ? dm.GetSPParamValue(QStringLiteral("undo_management"))
                       : dm.GetParamValue(QStringLiteral("undo_management")))
            .toString();
    // Without a server parameter file the mode is fixed until the instance restarts.
    m_management->setEnabled(dm.UsesSPFile);
    m_rememberedAuto = UndoIsAuto(management);
    m_management->setCurrentIndex(m_rememberedAuto ? 0 : 1);

    QStringList tablespaces;
    dm.SelectList(QStringLiteral("SELECT tablespace_name FROM sys.dba_tablespaces WHERE "
                                 "contents = 'UNDO' ORDER BY 1"),
                  tablespaces);
    m_tablespace->clear();
    // The empty first item stands for no undo tablespace; managementRules selects it in manual
    // mode.
    m_tablespace->addItem(QString());
    m_tablespace->addItems(tablespaces);
    m_rememberedTablespace = dm.GetParamValue(QStringLiteral("undo_tablespace")).toString();
    // findText gives -1 for a name not in the list, which leaves no item selected.
    m_tablespace->setCurrentIndex(m_tablespace->findText(m_rememberedTablespace));

    m_rememberedRetention = dm.GetParamValue(QStringLiteral("undo_retention")).toLongLong();
    // The instance's retention is split into days, hours, minutes and seconds for the four fields.
    const Core::DaysTime parts = Core::SplitSeconds(quint32(m_rememberedRetention));
    // A retention beyond 31 days keeps its days rather than being cut.
    m_day->setMaximum(qMax<int>(31, parts.days));
    m_day->setValue(parts.days);
    m_hour->setValue(parts.hours);
    m_min->setValue(parts.minutes);
    m_sec->setValue(parts.seconds);

    // Every item of the list, as the server parameter file or the instance holds it.
    QStringList segments;
    if (dm.UsesSPFile)
        dm.SelectList(QStringLiteral("SELECT value FROM v$spparameter WHERE name = "
                                     "'rollback_segments' AND value IS NOT NULL ORDER BY "
                                     "ordinal"),
                      segments);
    else
        segments << dm.GetParamValue(QStringLiteral("rollback_segments")).toString();
    // Items are joined with a comma and a space; Statements splits on the comma and trims each
    // piece, so this text gives back the same items.
    m_rememberedSegments = segments.join(QStringLiteral(", "));
    m_rollbackSegments->setText(m_rememberedSegments);
    // Applies the mode's enabling rules while still loading, then both buttons are forced off so
    // the dialog opens unchanged.
    managementRules();
    m_change->setEnabled(false);
    m_sql->setEnabled(false);
    m_loading = false;
}

void TUndoInitParamsForm::managementRules()
{
    const bool automatic = m_management->currentIndex() == 0;
    // The flag is saved and restored rather than cleared, so a call made during load keeps load's
    // own suppression in place.
    const bool wasLoading = m_loading;
    m_loading = true;
    // Automatic mode returns to the tablespace read at load and manual mode selects the empty
    // item; this change is silenced, and the single changed call at the end marks the dialog
    // instead.
    m_tablespace->setCurrentIndex(automatic ? m_tablespace->findText(m_rememberedTablespace) : 0);
    m_loading = wasLoading;
    m_tablespace->setEnabled(automatic);
    for (QWidget *widget : {static_cast<QWidget *>(m_day), static_cast<QWidget *>(m_hour),
                            static_cast<QWidget *>(m_min), static_cast<QWidget *>(m_sec),
                            static_cast<QWidget *>(m_secLabel)})
        widget->setEnabled(automatic);
    // Rollback segments are editable only in manual mode, and Statements sends them only when this
    // field is enabled.
    m_rollbackSegments->setEnabled(!automatic);
    changed();
}

void TUndoInitParamsForm::changed()
{
    // Nothing is enabled while the code itself is setting values.
    if (m_loading)
        return;
    m_change->setEnabled(true);
    m_sql->setEnabled(true);
}

qint64 TUndoInitParamsForm::retention() const
{
    // Combines the four fields with Core::JoinSeconds into the seconds count that Statements
    // compares with m_rememberedRetention.
    return Core::JoinSeconds(quint16(m_day->value()), quint16(m_hour->value()),
                             quint16(m_min->value()), quint16(m_sec->value()));
}

QStringList TUndoInitParamsForm::Statements() const
{
    QStringList lines;
    const bool automatic = m_management->currentIndex() == 0;
    // The mode read at load is the baseline; a mode change is always written with SCOPE=SPFILE.
    const bool managementChanged = automatic != m_rememberedAuto;
    if (managementChanged)
        lines << QStringLiteral("ALTER SYSTEM SET undo_management=") +
                     (automatic ? QStringLiteral("AUTO") : QStringLiteral("MANUAL")) +
                     QStringLiteral(" SCOPE=SPFILE;");
    // A change of the mode takes effect at the next start; the tablespace that goes with it
    // must wait for the same start, or the running instance loses its undo now.
    const QString scope = managementChanged ? QStringLiteral(" SCOPE=SPFILE") : QString();
    const QString tablespace = m_tablespace->currentText().trimmed();
    // Both sides are trimmed before comparing; an empty selection is sent as undo_tablespace=''.
    if (tablespace != m_rememberedTablespace.trimmed())
        lines << QStringLiteral("ALTER SYSTEM SET undo_tablespace=") +
                     (tablespace.isEmpty() ? QStringLiteral("''") : Core::Sql::name(tablespace)) +
                     scope + QLatin1Char(';');
    // Unlike the other statements, retention carries no SCOPE clause.
    if (retention() != m_rememberedRetention)
        lines << QStringLiteral("ALTER SYSTEM SET undo_retention=") + QString::number(retention()) +
                     QLatin1Char(';');
    const QString segments = m_rollbackSegments->text().trimmed();
    // Checked only in manual mode; in automatic mode a typed list is never sent.
    if (m_rollbackSegments->isEnabled() && segments != m_rememberedSegments.trimmed()) {
        // Each segment is an item of the list: 'R1','R2'.
        QStringList items;
        // Example: " R1,,R2 " is trimmed to "R1,,R2" and split into R1, an empty piece and R2; the
        // empty piece is dropped and the two names are quoted by Core::Sql::text. A blank field
        // sends ''.
        for (const QString &segment : segments.split(QLatin1Char(','))) {
            if (!segment.trimmed().isEmpty())
                items << Core::Sql::text(segment.trimmed());
        }
        lines << QStringLiteral("ALTER SYSTEM SET rollback_segments=") +
                     (items.isEmpty() ? QStringLiteral("''") : items.join(QLatin1Char(','))) +
                     QStringLiteral(" SCOPE=SPFILE;");
    }
    // Each line ends with a semicolon for display in the SQL editor.
    return lines;
}

void TUndoInitParamsForm::btnChangeClick()
{
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите изменить параметры отмены?")) ==
        Core::TDialogForm::ResultYes) {
        // Statements run in the order they were built, each with its trailing semicolon chopped
        // off before ExecSQL.
        for (QString line : Statements()) {
            line.chop(1);
            Core::MainDM->ExecSQL(line);
        }
    }
    // The dialog closes as accepted after either answer to the question.
    accept();
}

void TUndoInitParamsForm::btnSQLClick()
{
    QString text = Statements().join(QLatin1Char('\n'));
    // The joined statements go to the editor; nothing is executed here.
    ListForms::EditSQLText(text, true);
}

bool TUndoInitParamsForm::Change()
{
    // A read failure during load is shown, and then the dialog never opens.
    TUndoInitParamsForm form;
    try {
        form.load();
    } catch (const Oracle::OracleError &e) {
        Core::ShowError(e.text());
        return false;
    }
    return Core::execModal(form) == QDialog::Accepted;
}

} // namespace Storage
