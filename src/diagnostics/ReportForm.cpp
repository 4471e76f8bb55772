/*
 * Shows a report in a tab, either as HTML in a text browser or as plain text in a read-only
 * editor. Both views always exist, and Load shows the view of the mode and hides the other. The
 * loaded text is kept in m_source: saving writes it as loaded, and text printing rebuilds a
 * document from it, while HTML printing uses the browser's own document. The Actions menu carries
 * save and print, and copy is on the copy shortcut and on a context menu of either view.
 * showReport is the shared opener behind ShowHTMLReport and ShowTextReport.
 */
#include "ReportForm.h"

#include "core/DialogForm.h"
#include "core/MainForm.h"
#include "core/MenuButton.h"
#include "core/Modal.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace Diagnostics {

namespace {

QFont htmlFont()
{
    QFont font(QStringLiteral("Tahoma"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont textFont()
{
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Preformatted text of a page in the fixed font.
const QString htmlStyle = QStringLiteral("pre, tt, code { font-family: 'Courier New', monospace; }");

TReportForm *showReport(TReportForm::Mode mode, const QString &caption, const QString &text)
{
    // Checked before any widget is built, so an already open report costs nothing and its tab
    // keeps its old text.
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TReportForm;
    // If Load throws, the error is shown and the still unparented form is deleted before it ever
    // reaches a tab.
    try {
        form->Load(mode, caption, text);
    } catch (const std::exception &e) {
        Core::ShowError(QString::fromUtf8(e.what()));
        delete form;
        return nullptr;
    }
    // Without a main window the report opens as a top-level window instead.
    if (Core::MainForm)
        Core::MainForm->ShowInTab(form);
    else
        form->show();
    return form;
}

} // namespace

TReportForm::TReportForm(QWidget *parent)
    : QWidget(parent)
    , m_html(new QTextBrowser(this))
    , m_text(new QPlainTextEdit(this))
    , m_actionsMenu(new QMenu(this))
    , m_actSaveAs(new QAction(QStringLiteral("Сохранить как..."), this))
    , m_actPreview(new QAction(QStringLiteral("Предварительный просмотр"), this))
    , m_actPrint(new QAction(QStringLiteral("Печать..."), this))
    , m_actCopy(new QAction(QStringLiteral("Копировать"), this))
{
    setWindowTitle(QStringLiteral("Отчёт"));

    m_html->setObjectName(QStringLiteral("hvReport"));
    // Both switched off, so a click on an anchor leaves the page as it is: no navigation inside
    // the browser and no external program.
    m_html->setOpenLinks(false);
    m_html->setOpenExternalLinks(false);
    m_html->setFont(htmlFont());
    m_html->document()->setDefaultFont(htmlFont());
    // The default style sheet applies to every page set later, so the preformatted blocks of any
    // report use the fixed font.
    m_html->document()->setDefaultStyleSheet(htmlStyle);

    m_text->setObjectName(QStringLiteral("reReport"));
    m_text->setReadOnly(true);
    m_text->setFont(textFont());
    // No wrapping keeps the columns of a text report aligned; a horizontal scroll bar appears
    // instead.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->document()->setDocumentMargin(5);
    // White base and black text are forced whatever the application palette is.
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    m_text->setPalette(palette);
    // Hidden until Load chooses; the HTML view is the visible one before that, matching m_mode's
    // initial Html.
    m_text->hide();

    m_actSaveAs->setToolTip(QStringLiteral("Сохранить в файл"));
    m_actPrint->setToolTip(QStringLiteral("Печать"));
    // Kept for the menu's shape; the print dialog's own preview serves instead.
    m_actPreview->setVisible(false);
    // Added to the form with WidgetWithChildrenShortcut, so the shortcut works while focus is in
    // either view of this tab but not from other tabs.
    m_actCopy->setShortcut(QKeySequence::Copy);
    m_actCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_actSaveAs, &QAction::triggered, this, &TReportForm::actSaveAsExecute);
    connect(m_actPrint, &QAction::triggered, this, &TReportForm::actPrintExecute);
    connect(m_actCopy, &QAction::triggered, this, &TReportForm::actCopyExecute);
    addAction(m_actCopy);
    m_actionsMenu->addAction(m_actSaveAs);
    m_actionsMenu->addSeparator();
    m_actionsMenu->addAction(m_actPreview);
    m_actionsMenu->addAction(m_actPrint);

    // Both views use one handler; the lambda captures the view so the menu opens at the point
    // mapped from the view that was clicked.
    for (QWidget *view : {static_cast<QWidget *>(m_html), static_cast<QWidget *>(m_text)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &position) { showContextMenu(view, position); });
    }

    auto *toolPanel = new QWidget(this);
    auto *tools = new QHBoxLayout(toolPanel);
    tools->setContentsMargins(2, 2, 2, 2);
    tools->addWidget(Core::MenuButton(QStringLiteral("Действия"), m_actionsMenu, toolPanel));
    tools->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addWidget(toolPanel);
    layout->addWidget(m_html, 1);
    layout->addWidget(m_text, 1);
}

void TReportForm::Load(Mode mode, const QString &caption, const QString &text)
{
    // m_source is stored before the view is filled, so saving and printing always follow the last
    // Load.
    m_mode = mode;
    m_source = text;
    setWindowTitle(caption);
    // Exactly one view is visible after each Load.
    m_html->setVisible(mode == Mode::Html);
    m_text->setVisible(mode == Mode::Text);
    if (mode == Mode::Html)
        m_html->setHtml(text);
    else
        m_text->setPlainText(text);
}

QString TReportForm::ProposedFileName() const
{
    // For example, the caption "AWR: 10-12" in HTML mode gives "AWR 10-12.html"; every colon is
    // removed and all other characters are kept.
    QString name = windowTitle() + (m_mode == Mode::Html ? QStringLiteral(".html")
                                                         : QStringLiteral(".txt"));
    return name.remove(QLatin1Char(':'));
}

bool TReportForm::SaveToFile(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    // A failure at any of open, write or commit reports the file's error string; the text is
    // written as UTF-8 in both modes.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_source.toUtf8()) < 0 || !file.commit()) {
        Core::ShowError(QStringLiteral("Не удалось записать файл %1: %2")
                            .arg(path.toHtmlEscaped(), file.errorString().toHtmlEscaped()));
        return false;
    }
    return true;
}

void TReportForm::actSaveAsExecute()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить как"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Clearing DontConfirmOverwrite keeps the question before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (m_mode == Mode::Html) {
        dialog.setNameFilter(QStringLiteral("Веб-страница (*.html)"));
        // The default suffix is added when the typed name has none.
        dialog.setDefaultSuffix(QStringLiteral("html"));
    } else {
        dialog.setNameFilter(QStringLiteral("Обычный текст (*.txt)"));
        dialog.setDefaultSuffix(QStringLiteral("txt"));
    }
    dialog.selectFile(ProposedFileName());
    // A cancelled dialog or an empty selection writes nothing; otherwise only the first selected
    // file is used.
    if (Core::execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveToFile(dialog.selectedFiles().constFirst());
}

void TReportForm::PrintTo(QPrinter &printer) const
{
    printer.setDocName(windowTitle());
    // HTML prints the browser's laid-out document, default style sheet included, so the printout
    // matches what is shown.
    if (m_mode == Mode::Html) {
        m_html->document()->print(&printer);
        return;
    }
    // Text mode builds a local document in the fixed font from m_source for each print,
    // independent of the editor's margin and palette.
    QTextDocument document;
    document.setDefaultFont(textFont());
    document.setPlainText(m_source);
    document.print(&printer);
}

void TReportForm::actPrintExecute()
{
    // High resolution with 10 mm margins on every side, set before the dialog so the user sees and
    // can change them.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // No page count is computed before printing, so the upper bound of the range is left open.
    dialog.setMinMax(1, INT_MAX);
    if (Core::execModal(dialog) != QDialog::Accepted)
        return;
    PrintTo(printer);
}

void TReportForm::actCopyExecute()
{
    // Copy follows the mode, so only the selection of the visible view is copied.
    if (m_mode == Mode::Html)
        m_html->copy();
    else
        m_text->copy();
}

void TReportForm::showContextMenu(QWidget *view, const QPoint &position)
{
    // The menu is built on the stack each time and holds only the copy action; exec blocks until
    // it closes.
    QMenu menu(this);
    menu.addAction(m_actCopy);
    menu.exec(view->mapToGlobal(position));
}

TReportForm *ShowHTMLReport(const QString &caption, const QString &html)
{
    return showReport(TReportForm::Mode::Html, caption, html);
}

TReportForm *ShowTextReport(const QString &caption, const QString &text)
{
    return showReport(TReportForm::Mode::Text, caption, text);
}

} // namespace Diagnostics
