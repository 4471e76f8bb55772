/*
 * Builds the shared frame of the SGA and PGA parameter dialogs and the size editor they use. A
 * derived dialog adds its rows to grid(), loads the server's values in LoadValues, which Reload
 * calls, and returns its statements from Statements. Size edits and the scope list feed Changed,
 * which enables Apply and SQL only while nothing is loading. Applying asks the question, runs each
 * statement, waits ApplyPauseMs and reloads. OK applies only while Apply is enabled, and SQL shows
 * the statements in the SQL editor.
 */
#include "MemParamsDialog.h"

#include "core/DialogForm.h"
#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/SqlQuote.h"
#include "listforms/SqlEditForm.h"

#include "InitParamPropsForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QThread>
#include <QVBoxLayout>

namespace Memory {

namespace {

// Each unit name's index is the power of 1024 it stands for, from bytes up to gigabytes.
const char *const unitNames[] = {"Байт", "Кбайт", "Мбайт", "Гбайт"};
constexpr int unitCount = int(std::size(unitNames));
// Megabytes, at index 2, is the unit chosen at start and the fallback in setBytes.
constexpr int megabytes = 2;

} // namespace

TSizeEdit::TSizeEdit(QWidget *parent)
    : QObject(parent)
    , m_edit(new QLineEdit(parent))
    , m_unit(new QComboBox(parent))
{
    // Up to fifteen digits are accepted, with no sign or fraction, so the text is empty or a
    // non-negative whole number; empty text reads back as 0.
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,15}")), m_edit));
    m_edit->setAlignment(Qt::AlignRight);
    for (const char *name : unitNames)
        m_unit->addItem(QString::fromUtf8(name));
    m_unit->setCurrentIndex(megabytes);
    connect(m_edit, &QLineEdit::textChanged, this, &TSizeEdit::changed);
    connect(m_unit, &QComboBox::currentIndexChanged, this, &TSizeEdit::changed);
}

void TSizeEdit::setBytes(qint64 bytes)
{
    int steps = megabytes; // nothing is whole in any unit: the usual one
    qint64 value = 0;
    // Zero skips the reduction and is shown as 0 megabytes.
    if (bytes != 0)
        value = qint64(Core::ReduceSize(bytes, steps));
    // A unit past the list's last item is brought back to gigabytes by multiplying by 1024 once
    // per step; for example, 2 in unit 4 shows as 2048 Гбайт.
    for (; steps >= unitCount; --steps)
        value *= 1024;
    m_edit->setText(QString::number(value));
    m_unit->setCurrentIndex(steps);
}

qint64 TSizeEdit::bytes() const
{
    // A unit list with no current item, index -1, counts as bytes.
    return Core::UnitsToBytes(qMax(0, m_unit->currentIndex()), m_edit->text().toLongLong());
}

QString TSizeEdit::clause() const
{
    return m_edit->text() + Core::SizeUnitLetter(m_unit->currentIndex());
}

void TSizeEdit::setEnabled(bool enabled)
{
    m_edit->setEnabled(enabled);
    m_unit->setEnabled(enabled);
}

TMemParamsDialog::TMemParamsDialog(const QString &caption, const QString &question,
                                   QWidget *parent)
    : QDialog(parent)
    , m_question(question)
    , m_grid(new QGridLayout)
    , m_scope(new QComboBox(this))
    , m_sql(new QPushButton(QStringLiteral("SQL"), this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_apply(new QPushButton(QStringLiteral("Пременить"), this))
{
    setWindowTitle(caption);
    // Item 0 stands for no scope, and Scope() treats index 0 as empty, so the order of these items
    // matters.
    for (const char *scope : {"Не определено", "BOTH", "SPFILE", "MEMORY"})
        m_scope->addItem(QString::fromUtf8(scope));
    auto *scopeRow = new QHBoxLayout;
    scopeRow->addWidget(new QLabel(QStringLiteral("SCOPE:"), this));
    scopeRow->addWidget(m_scope, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_sql);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    m_ok->setDefault(true);
    // SQL and Apply start disabled and only Changed enables them, so they stay off until the user
    // makes an edit.
    m_sql->setEnabled(false);
    m_apply->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_grid);
    layout->addLayout(scopeRow);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(m_scope, &QComboBox::currentIndexChanged, this, &TMemParamsDialog::Changed);
    connect(m_sql, &QPushButton::clicked, this, &TMemParamsDialog::btnSQLClick);
    connect(m_ok, &QPushButton::clicked, this, &TMemParamsDialog::btnOKClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &TMemParamsDialog::btnApplyClick);
}

TSizeEdit *TMemParamsDialog::addSizeEdit()
{
    auto *size = new TSizeEdit(this);
    connect(size, &TSizeEdit::changed, this, &TMemParamsDialog::Changed);
    return size;
}

QString TMemParamsDialog::Scope() const
{
    // Below server version 900000000 no scope is returned, whatever the list shows.
    if (Core::MainDM->ServerVersion < 900000000 || m_scope->currentIndex() <= 0)
        return QString();
    return m_scope->currentText();
}

void TMemParamsDialog::ReadDeferred(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << Core::Sql::text(name);
    // The names are quoted as text literals. The names that come back go into m_deferred, which
    // SetStatement checks to decide on DEFERRED.
    Core::MainDM->SelectList(QStringLiteral("SELECT name FROM v$parameter "
                                            "WHERE issys_modifiable = 'DEFERRED' AND name IN (") +
                                 quoted.join(QStringLiteral(", ")) + QLatin1Char(')'),
                             m_deferred);
}

QString TMemParamsDialog::SetStatement(const QString &name, const QString &value) const
{
    // For example, sga_target with value 512M gives "ALTER SYSTEM SET sga_target=512M", followed
    // by the DEFERRED and SCOPE options that apply.
    return QStringLiteral("ALTER SYSTEM SET ") + name + QLatin1Char('=') + value +
           SystemSetOptions(m_deferred.contains(name), Scope());
}

void TMemParamsDialog::Reload()
{
    // The flag stays on while LoadValues runs, so the change signals of the controls being filled
    // are not taken as edits. An exception is reported and the flag is still cleared.
    m_loading = true;
    try {
        LoadValues();
    } catch (const std::exception &e) {
        Core::ShowError(QString::fromUtf8(e.what()));
    }
    m_loading = false;
}

void TMemParamsDialog::Changed()
{
    if (m_loading)
        return;
    ValuesChanged();
    m_apply->setEnabled(true);
    m_sql->setEnabled(true);
}

bool TMemParamsDialog::apply()
{
    // Any answer but yes leaves the statements unrun and the buttons unchanged.
    if (Core::AskYesNo(m_question) != Core::TDialogForm::ResultYes)
        return false;
    // A failed statement has been shown and logged; the others still run.
    for (const QString &statement : Statements())
        Core::MainDM->ExecSQL(statement);
    m_apply->setEnabled(false);
    m_sql->setEnabled(false);
    // The server may take a moment to finish resizing before it reports the new sizes.
    if (ApplyPauseMs > 0)
        QThread::msleep(ApplyPauseMs);
    // Reload runs with the loading flag on, so the refreshed values do not enable the buttons
    // again.
    Reload();
    return true;
}

void TMemParamsDialog::btnApplyClick()
{
    if (!apply())
        Reload(); // the answer no discards the edits
    // Both buttons go off even after a no, because the edits have just been discarded by the
    // reload.
    m_apply->setEnabled(false);
    m_sql->setEnabled(false);
}

void TMemParamsDialog::btnOKClick()
{
    // With nothing changed, OK just closes. If the question is answered no, the dialog still
    // closes without running anything.
    if (m_apply->isEnabled())
        apply();
    accept();
}

void TMemParamsDialog::btnSQLClick()
{
    QString text;
    for (const QString &statement : Statements())
        text += statement + QStringLiteral(";\r\n");
    ListForms::EditSQLText(text, true);
}

} // namespace Memory
