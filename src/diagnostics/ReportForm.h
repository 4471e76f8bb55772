#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QTextBrowser;

namespace Diagnostics {

// A report in a tab of the main window: an HTML page (no scripts run, links are not followed)
// or plain text, which can be saved, printed (a page range, also to PDF) and copied. The AWR
// and ADDM lists open their reports here; any form may.
class TReportForm : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Html, Text };

    explicit TReportForm(QWidget *parent = nullptr);

    // Shows the text in the view of the mode, under the caption.
    void Load(Mode mode, const QString &caption, const QString &text);

    Mode ReportMode() const { return m_mode; }
    QString Source() const { return m_source; }
    QTextBrowser *hvReport() const { return m_html; }
    QPlainTextEdit *reReport() const { return m_text; }
    QMenu *pmActions() const { return m_actionsMenu; }
    QAction *actSaveAs() const { return m_actSaveAs; }
    QAction *actPreview() const { return m_actPreview; }
    QAction *actPrint() const { return m_actPrint; }
    QAction *actCopy() const { return m_actCopy; }

    // The name the save dialog proposes: the caption with the mode's extension, without the
    // colons a file name cannot hold on every system.
    QString ProposedFileName() const;
    // Writes the page's HTML as loaded, or the text; a failure is shown and answers false.
    bool SaveToFile(const QString &path) const;
    // Prints the report (the printer's page range, when it has one) under the caption.
    void PrintTo(QPrinter &printer) const;

    void actSaveAsExecute();
    void actPrintExecute();
    void actCopyExecute();

private:
    void showContextMenu(QWidget *view, const QPoint &position);

    Mode m_mode = Mode::Html;
    QString m_source;
    QTextBrowser *m_html;
    QPlainTextEdit *m_text;
    QMenu *m_actionsMenu;
    QAction *m_actSaveAs;
    QAction *m_actPreview;
    QAction *m_actPrint;
    QAction *m_actCopy;
};

// Open a report tab, or only activate the open tab of the same caption: the new text is then
// not shown. Answer the new form, or nullptr when a tab was activated or loading failed.
TReportForm *ShowHTMLReport(const QString &caption, const QString &html);
TReportForm *ShowTextReport(const QString &caption, const QString &text);

} // namespace Diagnostics
