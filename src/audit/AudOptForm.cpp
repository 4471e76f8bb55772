/*
 * Builds the dialog that adds or edits one statement or privilege audit option. The typed option
 * is upper-cased and normalized, each level box holds an index from 0 to 2, and OK is enabled only
 * for an option made of plain words with at least one level above zero. SetOption is called before
 * the dialog runs: it locks the option and users and records the starting levels. Statements then
 * passes the text, the users and the old and new level indexes to OptionStatements.
 */
#include "AudOptForm.h"

#include "AuditSql.h"

#include "core/DialogButtons.h"
#include "listforms/SelectForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace Audit {

namespace {

// The index of a caption is the level passed to OptionStatements, so this order is the order of
// the levels, and index 0 means no auditing.
const char *const levelCaptions[] = {"Не установлено", "Доступ", "Сеанс"};

QComboBox *levelBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (const char *caption : levelCaptions)
        box->addItem(QString::fromUtf8(caption));
    return box;
}

QString kindWord(int kind)
{
    return kind == TAudOptForm::Statement ? QStringLiteral(" операторов")
                                          : QStringLiteral(" привилегий");
}

// An option is words of a statement or privilege name; anything else would change what the
// statement says.
bool isOptionText(const QString &text)
{
    // Example: "SELECT ANY TABLE" matches, but "" and "ALL;" do not, because the first character
    // must be a capital letter and only capitals, digits, _, $, # and spaces may follow it.
    static const QRegularExpression words(QStringLiteral("^[A-Z][A-Z0-9_$# ]*$"));
    return words.match(text).hasMatch();
}

} // namespace

TAudOptForm::TAudOptForm(int kind, const QStringList &options, QWidget *parent)
    : QDialog(parent)
    , m_option(new QComboBox(this))
    , m_user(new QLineEdit(this))
    , m_userButton(new QToolButton(this))
    , m_success(levelBox(this))
    , m_failure(levelBox(this))
    , m_kind(kind)
{
    setWindowTitle(QStringLiteral("Новая опция аудита") + kindWord(kind));
    m_option->setEditable(true);
    m_option->setInsertPolicy(QComboBox::NoInsert);
    QStringList sorted = options;
    sorted.sort();
    m_option->addItems(sorted);
    // Starts with no option chosen, so OK stays disabled until one is picked or typed.
    m_option->setCurrentIndex(-1);
    m_option->setMinimumWidth(280);
    // textEdited fires only on the user's edits, so the setText here does not call the lambda
    // again. The cursor is saved and restored because setText would move it to the end.
    connect(m_option->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = m_option->lineEdit()->cursorPosition();
        m_option->lineEdit()->setText(text.toUpper());
        m_option->lineEdit()->setCursorPosition(cursor);
    });
    connect(m_option, &QComboBox::currentTextChanged, this, &TAudOptForm::updateOk);
    connect(m_user, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = m_user->cursorPosition();
        m_user->setText(text.toUpper());
        m_user->setCursorPosition(cursor);
    });
    m_userButton->setText(QStringLiteral("..."));
    m_userButton->setToolTip(QStringLiteral("Выбрать пользователей"));
    connect(m_userButton, &QToolButton::clicked, this, &TAudOptForm::pickUsers);
    connect(m_success, &QComboBox::currentIndexChanged, this, &TAudOptForm::updateOk);
    connect(m_failure, &QComboBox::currentIndexChanged, this, &TAudOptForm::updateOk);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Опция:"), m_option);
    layout->addLayout(top);
    auto *focus = new QGroupBox(QStringLiteral("Фокусировка"), this);
    auto *form = new QFormLayout(focus);
    auto *userRow = new QHBoxLayout;
    userRow->addWidget(m_user);
    userRow->addWidget(m_userButton);
    form->addRow(QStringLiteral("Пользователь:"), userRow);
    form->addRow(QStringLiteral("Удачное действие:"), m_success);
    form->addRow(QStringLiteral("Неудачное действие:"), m_failure);
    layout->addWidget(focus);
    const Core::DialogButtons buttons = Core::CreateDialogButtons(this, QStringLiteral("Добавить"));
    m_ok = buttons.accept;
    layout->addWidget(buttons.box);
    updateOk();
}

void TAudOptForm::SetOption(const QString &option, const QString &user, const QString &success,
                            const QString &failure)
{
    setWindowTitle(QStringLiteral("Опция аудита") + kindWord(m_kind));
    m_ok->setText(QStringLiteral("Изменить"));
    m_option->setCurrentText(option);
    // Locking the option and users and hiding the picker leaves an edit able to change only the
    // two levels.
    m_option->setEnabled(false);
    m_user->setText(user);
    m_user->setEnabled(false);
    m_userButton->setVisible(false);
    // The opening levels are kept so that Statements can work out the change from them to the
    // chosen ones.
    m_oldSuccess = LevelOfText(success);
    m_oldFailure = LevelOfText(failure);
    m_success->setCurrentIndex(m_oldSuccess);
    m_failure->setCurrentIndex(m_oldFailure);
    updateOk();
}

QString TAudOptForm::OptionText() const
{
    // simplified drops outer spaces and collapses inner runs, so "  alter   table " becomes "ALTER
    // TABLE" both in the OK check and in the statements.
    return m_option->currentText().simplified().toUpper();
}

QStringList TAudOptForm::Statements() const
{
    return OptionStatements(OptionText(), m_user->text(), m_oldSuccess, m_oldFailure,
                            m_success->currentIndex(), m_failure->currentIndex());
}

void TAudOptForm::updateOk()
{
    m_ok->setEnabled(isOptionText(OptionText()) &&
                     (m_success->currentIndex() > 0 || m_failure->currentIndex() > 0));
}

void TAudOptForm::pickUsers()
{
    QStringList users;
    // A cancelled pick or an empty choice leaves the typed users unchanged; otherwise the field is
    // replaced by the names joined with commas.
    if (!ListForms::PickUsers(users) || users.isEmpty())
        return;
    m_user->setText(users.join(QLatin1Char(',')));
}

} // namespace Audit
