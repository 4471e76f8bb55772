#pragma once

#include <QDialog>
#include <QFileDialog>

class QAction;
class QMenu;
class QMenuBar;
class QsciScintilla;

namespace ListForms {

// Shows an SQL text with Oracle SQL highlighting, editable unless read-only, with a file menu
// to open and save scripts and an edit menu that the editor's context menu repeats.
class TSqlEditForm : public QDialog
{
    Q_OBJECT

public:
    TSqlEditForm(const QString &text, bool readOnly, QWidget *parent = nullptr);

    QsciScintilla *Editor() const { return m_editor; }
    QMenuBar *menuBar() const { return m_menuBar; }
    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *editMenu() const { return m_editMenu; }
    QAction *actOpen() const { return m_open; }
    QAction *actSaveAs() const { return m_saveAs; }
    QAction *actExit() const { return m_exit; }
    QAction *actUndo() const { return m_undo; }
    QAction *actCut() const { return m_cut; }
    QAction *actCopy() const { return m_copy; }
    QAction *actPaste() const { return m_paste; }
    QAction *actSelectAll() const { return m_selectAll; }

    QString text() const;
    // The text differs from what the dialog started with or a file was loaded.
    bool isTextChanged() const;

    // Both ask for a file name through the modal seam; false when cancelled or on an error
    // (which is shown).
    bool openFile();
    bool saveFileAs();
    // Without a dialog, for a name already chosen.
    bool loadFrom(const QString &fileName);
    bool saveTo(const QString &fileName);

private:
    QAction *addEditAction(const QString &text, const QKeySequence &shortcut);

    QsciScintilla *m_editor;
    QMenuBar *m_menuBar;
    QMenu *m_fileMenu;
    QMenu *m_editMenu;
    QAction *m_open;
    QAction *m_saveAs;
    QAction *m_exit;
    QAction *m_undo = nullptr;
    QAction *m_cut = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QAction *m_selectAll = nullptr;
};

// Every SQL editor of the console: Oracle SQL highlighting in the fixed-width system font, the
// comments grey, SQL*Plus words navy and strings green, UTF-8 text.
void SetupSqlEditor(QsciScintilla *editor);
// Asks through the modal seam for an SQL script's file to open or to save ("sql (*.sql)", "Все
// (*.*)"; the suffix .sql is added when none is typed); empty when cancelled.
QString AskSqlFileName(QWidget *parent, QFileDialog::AcceptMode mode,
                       const QString &suggestedName = QString());
// Read and write a script as UTF-8; a failure is shown and answers false.
bool ReadSqlFile(const QString &fileName, QString &text);
bool WriteSqlFile(const QString &fileName, const QString &text);

// Shows the text; whatever is edited in the dialog is discarded.
void ShowSQLText(const QString &text);
// Shows the text; when it is not read-only and was changed, asks "Принять изменения?" after the
// dialog closes. True when the change was accepted; the text is then the edited one.
bool EditSQLText(QString &text, bool readOnly);

} // namespace ListForms
