/*
 * Exercises the report tab directly through Diagnostics::ShowHTMLReport and ShowTextReport, with
 * the console's main window holding the tabs they open. HTML reports show in hvReport, text ones
 * in reReport, and saving, printing and copying run through the tab's actions while ModalScript
 * answers the file and print dialogs. Results are checked in a file in a QTemporaryDir, in the
 * page count of the PDF the printer writes, on the clipboard and in the main window's tab count.
 */
#include "DiagnosticsFixtures.h"

#include "diagnostics/ReportForm.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBrowser>

using Diagnostics::TReportForm;

namespace {

// A report long enough for several printed pages, with text outside Latin-1.
QString longText()
{
    QStringList lines;
    // 300 numbered lines make the whole report span more than two printed pages, as printPages
    // requires.
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("Строка %1: Top SQL Statements, db file sequential read").arg(i);
    return lines.join(QLatin1Char('\n'));
}

QString longHtml()
{
    // Escaping keeps the text literal inside the pre block, so the page holds exactly these lines.
    return QStringLiteral("<html><body><h1>Отчёт</h1><pre>") + longText().toHtmlEscaped() +
           QStringLiteral("</pre></body></html>");
}

int pdfPages(const QString &path)
{
    QFile file(path);
    // -1 for an unreadable file fails both page checks in printPages.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 maps each byte to one character, so binary PDF content can be searched without
    // decoding errors.
    const QString content = QString::fromLatin1(file.readAll());
    // The lookahead skips "/Pages", the page tree node, so only the individual page objects are
    // counted.
    return int(content.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

} // namespace

// The report tab: what it shows, the file it saves, the pages it prints and what it copies.
class TestReportForm : public QObject
{
    Q_OBJECT

private slots:
    void saveAs_data();
    void saveAs();
    void printPages_data();
    void printPages();
    void copySelection();
    void oneTabPerCaption();
};

void TestReportForm::saveAs_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("filter");

    // The proposed name is the caption as is, plus the extension of the mode.
    QTest::newRow("html") << true << "Отчёт AWR (1240-1244)" << "Отчёт AWR (1240-1244).html"
                          << "Веб-страница (*.html)";
    // The colons are dropped from the proposed name, the rest of the caption is kept.
    QTest::newRow("text with colons") << false << "Отчёт ADDM (ADDM:131226:101500)"
                                      << "Отчёт ADDM (ADDM131226101500).txt"
                                      << "Обычный текст (*.txt)";
}

void TestReportForm::saveAs()
{
    QFETCH(bool, html);
    QFETCH(QString, caption);
    QFETCH(QString, proposed);
    QFETCH(QString, filter);

    DiagnosticsConsole console;
    const QString text = html ? longHtml() : longText();
    TReportForm *report = html ? Diagnostics::ShowHTMLReport(caption, text)
                               : Diagnostics::ShowTextReport(caption, text);
    QVERIFY(report);
    QCOMPARE(report->windowTitle(), caption);
    QCOMPARE(report->hvReport()->isVisibleTo(report), html);
    QCOMPARE(report->reReport()->isVisibleTo(report), !html);

    QTemporaryDir dir;
    // The dialog adds the mode's extension to a name typed without one.
    const QString path = dir.filePath(QStringLiteral("saved"));
    // The name is typed without an extension, so the file written is "saved" plus ".html" or
    // ".txt" taken from the proposed name.
    const QString written = path + proposed.mid(proposed.lastIndexOf(QLatin1Char('.')));
    ModalScript modal;
    QString offered;
    QStringList filters;
    modal.then([&](QDialog &dialog) {
        auto &files = dynamic_cast<QFileDialog &>(dialog);
        // Read before the test changes the selection, so this is the name the dialog first
        // offered.
        offered = QFileInfo(files.selectedFiles().value(0)).fileName();
        filters = files.nameFilters();
        files.selectFile(path);
        return int(QDialog::Accepted);
    });
    report->actSaveAs()->trigger();
    QCOMPARE(offered, proposed);
    QCOMPARE(filters, QStringList{filter});
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The page as the server sent it, or the text, whole.
    QCOMPARE(QString::fromUtf8(file.readAll()), text);
    QVERIFY(modal.messages().isEmpty());
}

void TestReportForm::printPages_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<bool>("firstOnly");
    QTest::newRow("html, every page") << true << false;
    QTest::newRow("html, page 1") << true << true;
    QTest::newRow("text, every page") << false << false;
    QTest::newRow("text, page 1") << false << true;
}

void TestReportForm::printPages()
{
    QFETCH(bool, html);
    QFETCH(bool, firstOnly);

    DiagnosticsConsole console;
    TReportForm *report =
        html ? Diagnostics::ShowHTMLReport(QStringLiteral("Отчёт AWR (1-2)"), longHtml())
             : Diagnostics::ShowTextReport(QStringLiteral("Отчёт ADDM (T)"), longText());
    QVERIFY(report);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    ModalScript modal;
    bool pageRangeOffered = false;
    QString jobTitle;
    modal.then([&](QDialog &dialog) {
        auto &print = dynamic_cast<QPrintDialog &>(dialog);
        // The dialog must allow a page range; the printer is then set to write a PDF to the
        // temporary path, and to print only page 1 in the firstOnly cases.
        pageRangeOffered = print.testOption(QAbstractPrintDialog::PrintPageRange);
        QPrinter *printer = print.printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        if (firstOnly) {
            printer->setPrintRange(QPrinter::PageRange);
            printer->setFromTo(1, 1);
        }
        return int(QDialog::Accepted);
    });
    report->actPrint()->trigger();
    QVERIFY(pageRangeOffered);
    const int pages = pdfPages(path);
    // Page 1 alone gives one page; the whole report gives more than two.
    if (firstOnly)
        QCOMPARE(pages, 1);
    else
        QVERIFY2(pages > 2, qPrintable(QString::number(pages)));
}

void TestReportForm::copySelection()
{
    DiagnosticsConsole console;
    TReportForm *html = Diagnostics::ShowHTMLReport(
        QStringLiteral("Отчёт AWR (3-4)"), QStringLiteral("<html><body><p>DB Time: 12.5</p></body></html>"));
    // The whole selection is copied as plain text, so the clipboard holds the paragraph without
    // its markup.
    html->hvReport()->selectAll();
    html->actCopy()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("DB Time: 12.5"));

    TReportForm *text = Diagnostics::ShowTextReport(QStringLiteral("Отчёт ADDM (Q)"),
                                                    QStringLiteral("Finding 1: Row Lock Waits"));
    text->reReport()->selectAll();
    text->actCopy()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Finding 1: Row Lock Waits"));
}

void TestReportForm::oneTabPerCaption()
{
    DiagnosticsConsole console;
    const int tabs = console.tabCount();
    // The first two captions differ, and the third repeats the first.
    TReportForm *first = Diagnostics::ShowTextReport(QStringLiteral("Отчёт ADDM (A)"),
                                                     QStringLiteral("first"));
    QVERIFY(first);
    QVERIFY(Diagnostics::ShowTextReport(QStringLiteral("Отчёт ADDM (B)"), QStringLiteral("other")));
    // The same caption again: the first tab comes forward with its own text.
    QCOMPARE(Diagnostics::ShowTextReport(QStringLiteral("Отчёт ADDM (A)"), QStringLiteral("new")),
             nullptr);
    // Only the two distinct captions added tabs, and the repeated call returned nullptr.
    QCOMPARE(console.tabCount(), tabs + 2);
    QCOMPARE(console.current<TReportForm>(), first);
    QCOMPARE(first->reReport()->toPlainText(), QStringLiteral("first"));
    // Closing the tab frees the form.
    QPointer<TReportForm> watched(first);
    console.main().CloseTab(console.main().pcMain()->indexOf(first));
    // Deferred deletions are delivered here so that a form freed through deleteLater is gone
    // before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watched.isNull());
}

QTEST_MAIN(TestReportForm)
#include "tst_report_form.moc"
