#include "InitParamPropsForm.h"

#include "InitParamsForm.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/Modal.h"
#include "core/SqlQuote.h"
#include "listforms/SqlEditForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Memory {

namespace {

const QString AlterSystem = QStringLiteral("ALTER SYSTEM");
const QString AlterSession = QStringLiteral("ALTER SESSION");
const QString NoScope = QStringLiteral("Не определено");
// The SCOPE clause and the server parameter file came with release 9.
constexpr qint32 ScopeRelease = 900000000;

const char ordinarySql[] = "SELECT type, value, isdefault, isses_modifiable, \n"
                           "       issys_modifiable, ismodified, description\n"
                           "  FROM v$parameter WHERE name = :1";

const char hiddenSql[] =
    "SELECT a.ksppity TYPE, ksppstvl VALUE,\n"
    "       b.ksppstdf isdefault,\n"
    "       DECODE (BITAND (ksppiflg / 256, 1), 1, 'TRUE', 'FALSE') isses_modifiable,\n"
    "       DECODE (BITAND (a.ksppiflg / 65536, 3), 1, 'IMMEDIATE', 2, 'DEFERRED', 3, \n"
    "       'IMMEDIATE', 'FALSE') issys_modifiable,\n"
    "       DECODE (BITAND (ksppstvf, 7), 1, 'MODIFIED', 4, 'SYSTEM_MOD', 'FALSE')\n"
    "           ismodified, a.ksppdesc description\n"
    "  FROM x$ksppi a, x$ksppcv b\n"
    " WHERE (a.indx = b.indx) AND a.ksppinm = :1";

// Whether the text is one whole literal: quoted at both ends, every quote inside doubled.
bool isWholeLiteral(const QString &piece, QChar quote)
{
    if (piece.size() < 2 || piece.front() != quote || piece.back() != quote)
        return false;
    const QString inside = piece.mid(1, piece.size() - 2);
    for (int i = 0; i < inside.size(); ++i) {
        if (inside[i] != quote)
            continue;
        if (i + 1 >= inside.size() || inside[i + 1] != quote)
            return false;
        ++i;
    }
    return true;
}

QLabel *valueLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

QStringList SplitParamValue(const QString &value)
{
    QStringList pieces;
    QString piece;
    QChar quote;
    int depth = 0;
    auto finish = [&] {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces << trimmed;
        piece.clear();
    };
    for (const QChar c : value) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            finish();
            continue;
        }
        piece += c;
    }
    finish();
    return pieces;
}

QString QuotedParamValue(const QString &piece)
{
    if (isWholeLiteral(piece, QLatin1Char('\'')) || isWholeLiteral(piece, QLatin1Char('"')))
        return piece;
    return Core::Sql::text(piece);
}

QString InitParamStatement(const TInitParamChange &change)
{
    const QString upper = change.name.toUpper();
    QString sql = change.command + QStringLiteral(" SET ");
    sql += change.hidden
               ? QLatin1Char('"') + QString(upper).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                     QLatin1Char('"')
               : upper;
    sql += QLatin1Char('=');
    if (change.typeText != QLatin1String("String")) {
        sql += change.value.trimmed();
    } else {
        QStringList pieces = SplitParamValue(change.value);
        if (pieces.isEmpty())
            pieces << QString();
        for (QString &piece : pieces)
            piece = QuotedParamValue(piece);
        sql += pieces.join(QLatin1Char(','));
    }
    if (change.command != AlterSystem)
        return sql;
    return sql + SystemSetOptions(change.sysModifiable == QLatin1String("DEFERRED"), change.scope);
}

QString SystemSetOptions(bool deferred, const QString &scope)
{
    QString options;
    if (deferred && scope != QLatin1String("SPFILE"))
        options += QStringLiteral(" DEFERRED");
    if (!scope.isEmpty())
        options += QStringLiteral(" SCOPE=") + scope;
    return options;
}

TInitParamPropsForm::TInitParamPropsForm(const QString &name, bool hidden, QWidget *parent)
    : QDialog(parent)
    , m_paramName(name)
    , m_hidden(hidden)
    , m_name(new QLabel(this))
    , m_type(valueLabel(this))
    , m_isDefault(valueLabel(this))
    , m_isSesModifiable(valueLabel(this))
    , m_isSysModifiable(valueLabel(this))
    , m_isModified(valueLabel(this))
    , m_description(valueLabel(this))
    , m_command(new QComboBox(this))
    , m_value(new QLineEdit(this))
    , m_scope(new QComboBox(this))
    , m_ok(new QPushButton(QStringLiteral("Изменить"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_sql(new QPushButton(QStringLiteral("SQL"), this))
{
    setWindowTitle(QStringLiteral("Свойства параметра инициализации"));
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_description->setWordWrap(true);
    m_scope->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto *facts = new QFormLayout;
    facts->addRow(QStringLiteral("Тип параметра:"), m_type);
    facts->addRow(QStringLiteral("Значение по умолчанию:"), m_isDefault);
    facts->addRow(QStringLiteral("Может быть изменён ALTER SESSION:"), m_isSesModifiable);
    facts->addRow(QStringLiteral("Может быть изменён динамически ALTER SYSTEM:"),
                  m_isSysModifiable);
    facts->addRow(QStringLiteral("Параметр изменён после старта:"), m_isModified);

    auto *change = new QFormLayout;
    auto *commandRow = new QHBoxLayout;
    commandRow->addWidget(m_command, 1);
    commandRow->addWidget(new QLabel(QStringLiteral("SCOPE:"), this));
    commandRow->addWidget(m_scope, 1);
    change->addRow(QStringLiteral("Команда:"), commandRow);
    change->addRow(QStringLiteral("Значение параметра:"), m_value);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_sql);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    m_sql->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addLayout(facts);
    layout->addWidget(m_description);
    layout->addStretch(1);
    layout->addLayout(change);
    layout->addLayout(buttons);

    connect(m_value, &QLineEdit::textEdited, this, &TInitParamPropsForm::valueEdited);
    connect(m_command, &QComboBox::activated, this, &TInitParamPropsForm::commandChosen);
    connect(m_ok, &QPushButton::clicked, this, &TInitParamPropsForm::btnOKClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_sql, &QPushButton::clicked, this, &TInitParamPropsForm::btnSQLClick);

    load();
    setMinimumWidth(462);
    resize(462, 284);
    setFixedHeight(qMax(284, sizeHint().height()));
}

void TInitParamPropsForm::load()
{
    m_name->setText(m_paramName.toUpper());
    // Without a row the command stays ALTER SYSTEM, so a typed value still makes a statement
    // and the server tells what it thinks of the name.
    m_command->addItem(AlterSystem);
    m_scope->addItem(NoScope);
    QVariant row;
    const bool loaded = Core::MainDM->SelectValueParams(
        QString::fromLatin1(m_hidden ? hiddenSql : ordinarySql), {m_paramName}, row);
    const QVariantList values = row.toList();
    const qint32 version = Core::MainDM->ServerVersion;
    if (loaded && values.size() == 7) {
        m_type->setText(ParamTypeText(values[0].toInt()));
        m_isDefault->setText(values[2].toString());
        m_isSesModifiable->setText(values[3].toString());
        m_sysModifiable = values[4].toString();
        m_isSysModifiable->setText(m_sysModifiable);
        m_isModified->setText(values[5].toString());
        m_description->setText(values[6].toString());
        m_value->setText(values[1].toString());
        if (values[3].toString() == QLatin1String("TRUE"))
            m_command->addItem(AlterSession);
        // The scopes this server keeps: the file only with one, memory only when the
        // parameter changes without a restart.
        const bool dynamic = m_sysModifiable != QLatin1String("FALSE");
        if (version >= ScopeRelease && Core::MainDM->UsesSPFile)
            m_scope->addItem(QStringLiteral("SPFILE"));
        if (version >= ScopeRelease && dynamic) {
            m_scope->addItem(QStringLiteral("MEMORY"));
            if (Core::MainDM->UsesSPFile)
                m_scope->addItem(QStringLiteral("BOTH"));
        }
    }
    m_command->setCurrentIndex(0);
    m_scope->setCurrentIndex(0);
    m_scope->setEnabled(m_scope->count() > 1);
}

void TInitParamPropsForm::valueEdited()
{
    m_ok->setEnabled(true);
    m_sql->setEnabled(true);
}

void TInitParamPropsForm::commandChosen(int index)
{
    m_scope->setEnabled(index == 0 && m_scope->count() > 1);
}

QString TInitParamPropsForm::Statement() const
{
    TInitParamChange change;
    change.command = m_command->currentText();
    change.name = m_paramName;
    change.hidden = m_hidden;
    change.typeText = m_type->text();
    change.value = m_value->text();
    if (change.command == AlterSystem && m_scope->currentIndex() > 0)
        change.scope = m_scope->currentText();
    change.sysModifiable = m_sysModifiable;
    return InitParamStatement(change);
}

void TInitParamPropsForm::btnOKClick()
{
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите изменить значение параметра "
                                      "инициализации <font color=red>") +
                       m_name->text().toHtmlEscaped() + QStringLiteral("</font> ?")) !=
        Core::TDialogForm::ResultYes)
        return;
    if (Core::MainDM->ExecSQL(Statement()))
        accept();
}

void TInitParamPropsForm::btnSQLClick()
{
    QString sql = Statement() + QLatin1Char(';');
    ListForms::EditSQLText(sql, true);
}

bool TInitParamPropsForm::Execute(const QString &name, bool hidden)
{
    TInitParamPropsForm dialog(name, hidden);
    return Core::execModal(dialog) == QDialog::Accepted;
}

} // namespace Memory
