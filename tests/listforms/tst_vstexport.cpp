#include "ListFixtures.h"

#include "listforms/Cp1251.h"
#include "listforms/VSTExport.h"
#include "listforms/VSTPrint.h"

#include "core/Modal.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace ListForms;
using ListFixtures::columns;
using ListFixtures::result;

namespace {

// Every label text of a dialog, so a test can read what a message box said.
QString dialogText(QDialog &dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        texts.append(label->text());
    return texts.join(QLatin1Char('\n'));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestVSTExport : public QObject
{
    Q_OBJECT

    VSTGrid *m_grid = nullptr;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    // Columns Имя, (hidden), Размер (bytes, right-aligned), Комментарий, shown with
    // Комментарий moved before Размер; the fourth row is hidden.
    void init()
    {
        m_grid = new VSTGrid;
        QVector<TVSTColumn> cols = columns({"NAME", "NOTE", "BYTES", "REMARK"},
                                           {"Имя", "Скрытый", "Размер", "Комментарий"});
        cols[1].Visible = false;
        cols[2].DisplayFormat = "BYTES";
        cols[2].Alignment = Qt::AlignRight;
        m_grid->setColumns(cols);
        m_grid->header()->moveSection(3, 2);
        const QVariant null;
        VSTFillFromResult(result({"NAME", "NOTE", "BYTES", "REMARK"},
                                 {{"SYS", "n1", 2048, "a;b"},
                                  {"Ёжик \"в\" тумане", "n2", null, "plain <b>&"},
                                  {"tab\there", "n3", 0, "line1\r\nline2 {x}\\"},
                                  {"HIDDEN ROW", "n4", 1, "x"}}),
                          *m_grid, nullptr, true);
        m_grid->vstModel().setNodeHidden(3, true);
    }
    void cleanup() { delete m_grid; }

    void codePageTable()
    {
        QString all;
        for (char16_t c = 0; c < 0x80; ++c)
            all.append(QChar(c));
        all += QStringLiteral("ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—\u0098™љ›њќћџ\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї"
                              "°±Ііґµ¶·ё№є»јЅѕїАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                              "абвгдежзийклмнопрстуфхцчшщъыьэюя");
        QCOMPARE(all.size(), 256);
        const QByteArray bytes = ToCp1251(all);
        QCOMPARE(bytes.size(), 256);
        for (int i = 0; i < 256; ++i) {
            const int expected = i == 0x98 ? '?' : i; // 0x98 is unassigned in the code page
            QCOMPARE(int(uchar(bytes[i])), expected);
        }
        // Characters outside the code page become one "?" each, surrogate pairs included.
        QCOMPARE(ToCp1251(u"中€\U0001F600ä"), QByteArray("?\x88??"));
    }

    void listSeparatorFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("separator");
        QTest::newRow("ru") << "ru_RU" << ";";
        QTest::newRow("de") << "de_DE" << ";";
        QTest::newRow("en") << "en_US" << ",";
    }
    void listSeparatorFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, separator);
        QLocale::setDefault(QLocale(locale));
        const QChar actual = ListSeparator();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(QString(actual), separator);
    }

    void csvBytes()
    {
        const QByteArray expected =
            "\xC8\xEC\xFF;"                                         // Имя
            "\xCA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xE9;"             // Комментарий
            "\xD0\xE0\xE7\xEC\xE5\xF0\r\n"                             // Размер
            "SYS;\"a;b\";2 \xCA\xE1\r\n"
            "\"\xA8\xE6\xE8\xEA \"\"\xE2\"\" \xF2\xF3\xEC\xE0\xED\xE5\";plain <b>&;\r\n"
            "tab\there;\"line1\r\nline2 {x}\\\";0 \xE1\xE0\xE9\xF2\r\n";
        QCOMPARE(VSTExportContent(*m_grid, efCSV, "Список"), expected);
    }

    // Long cells are checked several characters at a time: a mark anywhere in them, in the
    // first or a later block or in the few characters after the last whole block, quotes them.
    void csvQuotesACellWhereverItsMarkIs_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain, two whole blocks")
            << "abcdefghijklmnop" << QByteArray("abcdefghijklmnop");
        QTest::newRow("separator after the blocks")
            << "abcdefgh;" << QByteArray("\"abcdefgh;\"");
        QTest::newRow("quote ending the second block")
            << "abcdefghijklmno\"" << QByteArray("\"abcdefghijklmno\"\"\"");
        QTest::newRow("line feed in the second block")
            << "abcdefghij\nklmnopq" << QByteArray("\"abcdefghij\nklmnopq\"");
        QTest::newRow("carriage return first")
            << "\rbcdefghijklmnopq" << QByteArray("\"\rbcdefghijklmnopq\"");
        QTest::newRow("Cyrillic around a separator")
            << "Журнал операций;архив" << ToCp1251(u"\"Журнал операций;архив\"");
        QTest::newRow("bytes like marks but other letters")
            << "Ђ\u00A2Ђ\u00BBЂЂЂЂЂЂ" << ToCp1251(u"Ђ?Ђ»ЂЂЂЂЂЂ");
    }
    void csvQuotesACellWhereverItsMarkIs()
    {
        QFETCH(QString, cell);
        QFETCH(QByteArray, written);
        VSTGrid grid;
        grid.setColumns(columns({"V"}));
        VSTFillFromResult(result({"V"}, {{cell}}), grid, nullptr, true);
        QCOMPARE(VSTExportContent(grid, efCSV, "V"), "V\r\n" + written + "\r\n");
    }

    // A sorted list is written in its own order, not in the order its rows were loaded; the
    // hidden row stays out.
    void csvFollowsTheListsOrder()
    {
        VSTSortByHeader(*m_grid, 0);
        const QByteArray expected =
            "\xC8\xEC\xFF;\xCA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xE9;"
            "\xD0\xE0\xE7\xEC\xE5\xF0\r\n"
            "SYS;\"a;b\";2 \xCA\xE1\r\n"
            "tab\there;\"line1\r\nline2 {x}\\\";0 \xE1\xE0\xE9\xF2\r\n"
            "\"\xA8\xE6\xE8\xEA \"\"\xE2\"\" \xF2\xF3\xEC\xE0\xED\xE5\";plain <b>&;\r\n";
        QCOMPARE(VSTExportContent(*m_grid, efCSV, "Список"), expected);
        VSTSortByHeader(*m_grid, 0); // descending
        QVERIFY(VSTExportContent(*m_grid, efCSV, "Список")
                    .endsWith("SYS;\"a;b\";2 \xCA\xE1\r\n"));
    }

    void csvUnderACommaLocaleQuotesCommas()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_grid->vstModel().nodeData(0).Values[3] = "a,b;c";
        m_grid->vstModel().nodeChanged(0);
        const QString text = VSTContentToText(*m_grid, ListSeparator());
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(text.startsWith("Имя,Комментарий,Размер\r\nSYS,\"a,b;c\",2 Кб\r\n"));
    }

    void plainTextBytes()
    {
        const QByteArray expected = ToCp1251(
            u"Имя\tКомментарий\tРазмер\r\n"
            u"SYS\ta;b\t2 Кб\r\n"
            u"\"Ёжик \"\"в\"\" тумане\"\tplain <b>&\t\r\n"
            u"\"tab\there\"\t\"line1\r\nline2 {x}\\\"\t0 байт\r\n");
        QCOMPARE(VSTExportContent(*m_grid, efText, "Список"), expected);
        QCOMPARE(VSTExportContent(*m_grid, 9, "Список"), expected);
    }

    void htmlBytes()
    {
        const QByteArray html = VSTExportContent(*m_grid, efHTML, "Список <1> & 2");
        const QByteArray head = ToCp1251(
            u"<html><body><head><meta http-equiv=Content-Type content=\"text/html; "
            u"charset=windows-1251\"><title>Список &lt;1&gt; &amp; 2</title></head><style");
        QVERIFY(html.startsWith(head));
        QVERIFY(html.endsWith("</table>\r\n</body></html>"));
        QVERIFY(html.contains(ToCp1251(u"<tr><th>Имя</th><th>Комментарий</th>"
                                       u"<th align=\"right\">Размер</th></tr>\r\n")));
        QVERIFY(html.contains(ToCp1251(u"<tr><td>SYS</td><td>a;b</td>"
                                       u"<td align=\"right\">2 Кб</td></tr>\r\n")));
        QVERIFY(html.contains(ToCp1251(u"<tr><td>Ёжик &quot;в&quot; тумане</td>"
                                       u"<td>plain &lt;b&gt;&amp;</td>"
                                       u"<td align=\"right\">&nbsp;</td></tr>\r\n")));
        QVERIFY(!html.contains("n1"));
        QVERIFY(!html.contains("HIDDEN"));

        m_grid->vstModel().nodeData(0).Values[0] = QStringLiteral("中€");
        m_grid->vstModel().nodeChanged(0);
        QVERIFY(VSTExportContent(*m_grid, efHTML, "x").contains("<td>&#20013;\x88</td>"));
    }

    void rtfBytes()
    {
        const QByteArray rtf = VSTExportContent(*m_grid, efRTF, "Список");
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
        QVERIFY(rtf.endsWith("}"));
        for (const char ch : rtf)
            QVERIFY(uchar(ch) < 0x80); // every Cyrillic letter is escaped
        QVERIFY(rtf.contains("\\b \\'c8\\'ec\\'ff\\b0\\cell"));            // Имя in the header
        QVERIFY(rtf.contains("\\pard\\intbl\\qr 2 \\'ca\\'e1\\cell"));     // 2 Кб, right
        QVERIFY(rtf.contains("line1\\line line2 \\{x\\}\\\\\\cell"));
        QVERIFY(rtf.contains("tab\\tab here"));
        QCOMPARE(rtf.count("\\row"), 4); // header and three shown rows
        QVERIFY(!rtf.contains("HIDDEN"));
        QVERIFY(!rtf.contains("n1"));
    }

    void fileNameRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("csv adds") << "/tmp/a/report" << int(efCSV) << "/tmp/a/report.csv";
        QTest::newRow("csv replaces txt") << "/tmp/a/report.txt" << int(efCSV)
                                          << "/tmp/a/report.csv";
        QTest::newRow("html adds") << "/tmp/a/report" << int(efHTML) << "/tmp/a/report.html";
        QTest::newRow("html keeps txt") << "/tmp/a/report.txt" << int(efHTML)
                                        << "/tmp/a/report.txt";
        QTest::newRow("html keeps htm") << "/tmp/a/r.htm" << int(efHTML) << "/tmp/a/r.htm";
        QTest::newRow("dot in a folder is no extension")
            << "/tmp/my.lists/report" << int(efHTML) << "/tmp/my.lists/report.html";
        QTest::newRow("csv with a dotted folder")
            << "/tmp/my.lists/report" << int(efCSV) << "/tmp/my.lists/report.csv";
        QTest::newRow("rtf replaces the last extension") << "a.b.c" << int(efRTF) << "a.b.rtf";
        QTest::newRow("text replaces csv") << "report.csv" << int(efText) << "report.txt";
        QTest::newRow("other index is text") << "report" << 0 << "report.txt";
    }
    void fileNameRules()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QFETCH(QString, expected);
        QCOMPARE(VSTExportFileName(name, format), expected);
    }

    void exportDialogWritesTheChosenFormat()
    {
        QTemporaryDir dir;
        const QString typed = dir.filePath("out.txt");
        QStringList filters;
        QString title;
        QString defaultName;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &files = dynamic_cast<QFileDialog &>(dialog);
            title = files.windowTitle();
            filters = files.nameFilters();
            defaultName = files.selectedFiles().value(0);
            files.selectFile(typed);
            files.selectNameFilter(filters.first());
            return int(QDialog::Accepted);
        });
        QVERIFY(VSTExport(*m_grid, "Текущие сигналы"));
        QCOMPARE(title, QString("Вывести список в файл"));
        QCOMPARE(filters, QStringList({"CSV (разделители - запятые) (*.csv)",
                                       "Веб-страница (*.html)", "Текст в формате RTF (*.rtf)",
                                       "Обычный текст (*.txt)"}));
        QVERIFY(defaultName.endsWith("Текущие сигналы"));
        QVERIFY(!QFile::exists(typed));
        QCOMPARE(readFile(dir.filePath("out.csv")), VSTExportContent(*m_grid, efCSV, ""));
    }

    void exportOverwritesAndCancelWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.html");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
        old.close();
        QVERIFY(VSTExportToFile(*m_grid, path, efHTML, "T"));
        QCOMPARE(readFile(path), VSTExportContent(*m_grid, efHTML, "T"));

        Core::ModalHandlerGuard guard([](QDialog &) { return int(QDialog::Rejected); });
        QVERIFY(!VSTExport(*m_grid, dir.filePath("never")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"list.html"}));
    }

    void exportFailureIsShown()
    {
        QString shown;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            shown = dialogText(dialog);
            return int(QDialog::Accepted);
        });
        QVERIFY(!VSTExportToFile(*m_grid, "/nonexistent-folder/x/list", efCSV, "T"));
        QVERIFY(shown.contains("/nonexistent-folder/x/list.csv"));
    }

    void printsToPdf()
    {
        // Enough rows for several pages, so the header is drawn again on each.
        QVector<QVariantList> rows;
        for (int i = 0; i < 300; ++i)
            rows.append({QString("row %1").arg(i), "n", i * 1000, "текст"});
        VSTFillFromResult(result({"NAME", "NOTE", "BYTES", "REMARK"}, rows), *m_grid, nullptr,
                          true);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("grid.pdf");
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            QPrinter *printer = dynamic_cast<QPrintDialog &>(dialog).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        QVERIFY(VSTPrint(*m_grid));
        const QByteArray bytes = readFile(pdf);
        QVERIFY(bytes.startsWith("%PDF"));
        const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
        int pages = 0;
        for (auto it = page.globalMatch(QString::fromLatin1(bytes)); it.hasNext(); it.next())
            ++pages;
        QVERIFY(pages > 1);
    }

    void cancelledPrintPrintsNothing()
    {
        Core::ModalHandlerGuard guard([](QDialog &) { return int(QDialog::Rejected); });
        QVERIFY(!VSTPrint(*m_grid));
    }
};

QTEST_MAIN(TestVSTExport)
#include "tst_vstexport.moc"
