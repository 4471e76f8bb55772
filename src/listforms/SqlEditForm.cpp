#include "SqlEditForm.h"

#include "core/DialogForm.h"
#include "core/Modal.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace ListForms {

void SetupSqlEditor(QsciScintilla *editor)
{
    auto *lexer = new QsciLexerSQL(editor);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    for (int style : {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc,
                      QsciLexerSQL::PlusComment, QsciLexerSQL::CommentLineHash,
                      QsciLexerSQL::CommentDocKeyword, QsciLexerSQL::CommentDocKeywordError})
        lexer->setColor(Qt::gray, style);
    for (int style : {QsciLexerSQL::PlusKeyword, QsciLexerSQL::PlusPrompt})
        lexer->setColor(QColor(0, 0, 128), style); // navy
    for (int style : {QsciLexerSQL::SingleQuotedString, QsciLexerSQL::DoubleQuotedString})
        lexer->setColor(QColor(0, 128, 0), style); // green
    editor->setLexer(lexer);
    editor->setUtf8(true);
}

QString AskSqlFileName(QWidget *parent, QFileDialog::AcceptMode mode, const QString &suggestedName)
{
    QFileDialog dialog(parent);
    // The seam hands tests the dialog itself, which only Qt's own file dialog can be.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("sql (*.sql)"), QStringLiteral("Все (*.*)")});
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    if (Core::execModal(dialog) != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

bool ReadSqlFile(const QString &fileName, QString &text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Core::ShowError(QStringLiteral("Ошибка открытия файла ") + fileName + QStringLiteral(": ")
                        + file.errorString());
        return false;
    }
    text = QString::fromUtf8(file.readAll());
    return true;
}

bool WriteSqlFile(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0
        || !file.flush()) {
        Core::ShowError(QStringLiteral("Ошибка записи файла ") + fileName + QStringLiteral(": ")
                        + file.errorString());
        return false;
    }
    return true;
}

TSqlEditForm::TSqlEditForm(const QString &text, bool readOnly, QWidget *parent)
    : QDialog(parent)
    , m_editor(new QsciScintilla(this))
    , m_menuBar(new QMenuBar(this))
    , m_fileMenu(m_menuBar->addMenu(QStringLiteral("Файл")))
    , m_editMenu(m_menuBar->addMenu(QStringLiteral("Правка")))
{
    setObjectName(QStringLiteral("SqlEditForm"));
    setWindowTitle(QStringLiteral("Редактор SQL"));
    setSizeGripEnabled(true);
    resize(720, 480);

    m_editor->setObjectName(QStringLiteral("SynEdit"));
    SetupSqlEditor(m_editor);
    m_editor->setMarginLineNumbers(0, true);
    m_editor->setMarginWidth(0, QStringLiteral("00000"));
    // The horizontal scroll bar follows the longest line instead of a fixed width.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, true);
    m_editor->setText(text);
    m_editor->setModified(false);
    m_editor->setReadOnly(readOnly);

    m_open = m_fileMenu->addAction(QStringLiteral("Открыть..."), this, [this] { openFile(); });
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_open->setVisible(!readOnly);
    m_fileMenu->addSeparator();
    m_saveAs = m_fileMenu->addAction(QStringLiteral("Сохранить как ..."), this,
                                     [this] { saveFileAs(); });
    m_fileMenu->addSeparator();
    m_exit = m_fileMenu->addAction(QStringLiteral("Выход"), this, &QDialog::reject);

    m_undo = addEditAction(QStringLiteral("Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(m_undo, &QAction::triggered, m_editor, &QsciScintilla::undo);
    m_editMenu->addSeparator();
    m_cut = addEditAction(QStringLiteral("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(m_cut, &QAction::triggered, m_editor, &QsciScintilla::cut);
    m_copy = addEditAction(QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(m_copy, &QAction::triggered, m_editor, &QsciScintilla::copy);
    m_paste = addEditAction(QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(m_paste, &QAction::triggered, m_editor, &QsciScintilla::paste);
    m_selectAll = addEditAction(QStringLiteral("Выделить всё"), QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(m_selectAll, &QAction::triggered, m_editor, [this] { m_editor->selectAll(); });
    for (QAction *changing : {m_undo, m_cut, m_paste})
        changing->setEnabled(!readOnly);

    // The editor's context menu is the edit menu.
    m_editor->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_editor->addActions(m_editMenu->actions());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_editor);
    m_editor->setFocus();
}

QAction *TSqlEditForm::addEditAction(const QString &text, const QKeySequence &shortcut)
{
    QAction *action = m_editMenu->addAction(text);
    action->setShortcut(shortcut);
    return action;
}

QString TSqlEditForm::text() const
{
    return m_editor->text();
}

bool TSqlEditForm::isTextChanged() const
{
    return m_editor->isModified();
}

bool TSqlEditForm::openFile()
{
    if (m_editor->isReadOnly())
        return false;
    const QString fileName = AskSqlFileName(this, QFileDialog::AcceptOpen);
    return !fileName.isEmpty() && loadFrom(fileName);
}

bool TSqlEditForm::saveFileAs()
{
    const QString fileName = AskSqlFileName(this, QFileDialog::AcceptSave);
    return !fileName.isEmpty() && saveTo(fileName);
}

bool TSqlEditForm::loadFrom(const QString &fileName)
{
    QString text;
    if (!ReadSqlFile(fileName, text))
        return false;
    m_editor->setText(text);
    m_editor->setModified(true);
    return true;
}

bool TSqlEditForm::saveTo(const QString &fileName)
{
    return WriteSqlFile(fileName, m_editor->text());
}

void ShowSQLText(const QString &text)
{
    TSqlEditForm form(text, false, QApplication::activeWindow());
    Core::execModal(form);
}

bool EditSQLText(QString &text, bool readOnly)
{
    TSqlEditForm form(text, readOnly, QApplication::activeWindow());
    Core::execModal(form);
    if (readOnly || !form.isTextChanged())
        return false;
    if (Core::AskYesNo(QStringLiteral("Принять изменения?")) != Core::TDialogForm::ResultYes)
        return false;
    text = form.text();
    return true;
}

} // namespace ListForms
