#include "ListFixtures.h"

#include "listforms/FindFrame.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace ListForms;
using ListFixtures::columns;
using ListFixtures::result;
using ListFixtures::shownColumn;

Q_DECLARE_METATYPE(QVector<int>)

namespace {

// A grid with one integer column N holding the given values, in that order.
void fillNumbers(VSTGrid &grid, const QVariantList &values)
{
    QVector<QVariantList> rows;
    for (const QVariant &v : values)
        rows.append({v});
    VSTFillFromResult(result({"N"}, rows), grid, nullptr, true);
}

QVariantList ints(std::initializer_list<int> values)
{
    QVariantList out;
    for (int v : values)
        out.append(v < 0 ? QVariant() : QVariant(qlonglong(v)));
    return out;
}

// "-" for a top-level row, else the parent's node id; one entry per node.
QString parentsText(const VSTModel &model)
{
    QStringList parts;
    for (int node = 0; node < model.nodeCount(); ++node) {
        const int parent = model.nodeParent(node);
        parts.append(parent < 0 ? QStringLiteral("-") : QString::number(parent));
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

class TestVSTGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void valuesAreReadAndWrittenByName()
    {
        VSTGrid grid;
        grid.setColumns(columns({"sid", "Username", "STATUS"}));
        VSTFillFromResult(result({"SID", "USERNAME", "STATUS"},
                                 {{1, "SYS", "ACTIVE"}, {2, "SCOTT", QVariant()}}),
                          grid, nullptr, false);
        VSTModel &model = grid.vstModel();
        QCOMPARE(model.nodeData(0).Names, QStringList({"SID", "USERNAME", "STATUS"}));
        // All rows of one fill share one list of names.
        QVERIFY(model.nodeData(0).Names.constData() == model.nodeData(1).Names.constData());
        QCOMPARE(VSTGetNodeValue(model, 0, "username"), QVariant("SYS"));
        QVERIFY(!VSTGetNodeValue(model, 1, "STATUS").isValid());
        QVERIFY(!VSTGetNodeValue(model, 0, "MACHINE").isValid());

        TVSTData &row = model.nodeData(1);
        VSTSetDataValue(row, "Status", "KILLED");
        QCOMPARE(VSTGetDataValue(row, "STATUS"), QVariant("KILLED"));
        QVERIFY(!VSTGetOldValue(row, "STATUS").isValid());
        VSTSetDataValueAndOld(row, "status", "INACTIVE");
        QCOMPARE(VSTGetOldValue(row, "STATUS"), QVariant("INACTIVE"));
        VSTSetDataValue(row, "NO_SUCH", 5);
        QCOMPARE(row.Values.size(), 3);
    }

    void fillTakesColumnsByFieldName()
    {
        VSTGrid grid;
        grid.setColumns(columns({"SID", "username", "PROGRAM", "STATUS"}));
        VSTFillFromResult(result({"STATUS", "SID", "USERNAME", "EXTRA"},
                                 {{"ACTIVE", 7, "SYS", "x"}, {QVariant(), 9, "HR", "y"}}),
                          grid, nullptr, true);
        const VSTModel &model = grid.vstModel();
        QCOMPARE(model.nodeCount(), 2);
        QCOMPARE(model.nodeData(0).Names, QStringList({"SID", "USERNAME", "PROGRAM", "STATUS"}));
        QCOMPARE(model.nodeData(0).Values,
                 QVector<QVariant>({7, "SYS", QVariant(), "ACTIVE"}));
        QVERIFY(!model.nodeData(1).Values[3].isValid());
        QVERIFY(!model.nodeData(1).Values[2].isValid());
        // Read-only grids keep no old values; all rows start unchanged.
        QVERIFY(model.nodeData(0).OldValues.isEmpty());
        QCOMPARE(model.nodeData(1).State, int(rsUnchanged));
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(grid.model()->index(1, 1).data().toString(), QString("HR"));
    }

    void editableFillKeepsOldValues()
    {
        VSTGrid grid;
        grid.setColumns(columns({"A", "B"}));
        VSTFillFromResult(result({"A", "B"}, {{1, "x"}}), grid, nullptr, false);
        VSTModel &model = grid.vstModel();
        QCOMPARE(model.nodeData(0).OldValues, model.nodeData(0).Values);
        QVERIFY(!VSTAnyRowChanged(model));
        VSTSetDataValue(model.nodeData(0), "B", "y");
        model.nodeData(0).State = rsChanged;
        model.nodeChanged(0);
        QVERIFY(VSTAnyRowChanged(model));
        QCOMPARE(VSTGetOldValue(model.nodeData(0), "B"), QVariant("x"));
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString("y"));
    }

    void compareValues_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("expected");
        const QDateTime day(QDate(2024, 3, 1), QTime(10, 0));
        QTest::newRow("null null") << QVariant() << QVariant() << 0;
        QTest::newRow("null first") << QVariant() << QVariant(qlonglong(-5)) << -1;
        QTest::newRow("value after null") << QVariant("a") << QVariant() << 1;
        QTest::newRow("numbers numerically") << QVariant(qlonglong(2)) << QVariant(qlonglong(10))
                                             << -1;
        QTest::newRow("float and integer") << QVariant(2.5) << QVariant(qlonglong(2)) << 1;
        QTest::newRow("equal numbers") << QVariant(3.0) << QVariant(qlonglong(3)) << 0;
        QTest::newRow("texts as text") << QVariant("10") << QVariant("9") << -1;
        QTest::newRow("texts") << QVariant("SYSTEM") << QVariant("SYS") << 1;
        QTest::newRow("cyrillic") << QVariant("Ёж") << QVariant("Яма") << -1;
        QTest::newRow("dates in time order") << QVariant(day) << QVariant(day.addSecs(-1)) << 1;
        QTest::newRow("date and date-time") << QVariant(QDate(2024, 3, 1)) << QVariant(day) << -1;
    }
    void compareValues()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(int, expected);
        QCOMPARE(VSTCompareValues(a, b), expected);
        QCOMPARE(VSTCompareValues(b, a), -expected);
    }

    void headerClicksSortWithNullsFirst()
    {
        VSTGrid grid;
        grid.setColumns(columns({"N"}));
        fillNumbers(grid, ints({5, -1, 12, 3, -1, 40}));
        grid.show();
        QHeaderView *header = grid.header();
        const QPoint onSection(header->sectionViewportPosition(0) + 5, header->height() / 2);

        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onSection);
        QCOMPARE(shownColumn(grid, 0), QStringList({"", "", "3", "5", "12", "40"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onSection);
        QCOMPARE(shownColumn(grid, 0), QStringList({"40", "12", "5", "3", "", ""}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // Only the left button sorts.
        QTest::mouseClick(header->viewport(), Qt::RightButton, {}, onSection);
        QCOMPARE(grid.vstModel().sortOrder(), Qt::DescendingOrder);
    }

    void anotherColumnSortsAscendingAndSortSurvivesRefresh()
    {
        VSTGrid grid;
        grid.setColumns(columns({"NAME", "N"}));
        const auto fill = [&] {
            VSTFillFromResult(result({"NAME", "N"}, {{"b", 1}, {"c", 3}, {"a", 2}}), grid,
                              nullptr, true);
        };
        fill();
        VSTSortByHeader(grid, 1);
        VSTSortByHeader(grid, 1);
        QCOMPARE(shownColumn(grid, 1), QStringList({"3", "2", "1"}));
        VSTSortByHeader(grid, 0);
        QCOMPARE(shownColumn(grid, 0), QStringList({"a", "b", "c"}));
        fill();
        QCOMPARE(shownColumn(grid, 0), QStringList({"a", "b", "c"}));
        QCOMPARE(grid.header()->sortIndicatorSection(), 0);
    }

    // The sort works on extracted keys; its order must be the comparison's order, and ties
    // must keep their previous order.
    void sortOrderAgreesWithCompareNodes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("integers") << 0;
        QTest::newRow("floats and integers") << 1;
        QTest::newRow("texts") << 2;
        QTest::newRow("dates") << 3;
        QTest::newRow("mixed kinds") << 4;
        QTest::newRow("texts alike in their first characters") << 5;
        QTest::newRow("extreme and negative numbers") << 6;
    }
    void sortOrderAgreesWithCompareNodes()
    {
        QFETCH(int, kind);
        QRandomGenerator random(1234 + kind);
        QVector<QVariantList> rows;
        for (int i = 0; i < 600; ++i) {
            const int r = random.bounded(40);
            QVariant v;
            if (r >= 4) {
                switch (kind) {
                case 0: v = qlonglong(r * 7 % 23 - 10); break;
                case 1: v = r % 2 ? QVariant(r / 3.0) : QVariant(qlonglong(r / 3)); break;
                case 2: v = QString("k%1").arg(r % 13); break;
                case 3: v = QDateTime(QDate(2020, 1, 1 + r % 9), QTime(r % 5, 0)); break;
                case 4: v = r % 3 ? QVariant(QString::number(r % 11)) : QVariant(qlonglong(r)); break;
                case 5: {
                    static const QStringList texts = {"", "ABCD", "ABCDa", "ABCDA", "ABC",
                                                      "ABCD\u00e9", "ABCD\U0001F600", "AB\uFF01",
                                                      QString(QChar(0)) + "Z",
                                                      QString("ABCD") + QChar(0)};
                    v = texts[r % texts.size()];
                    break;
                }
                default: {
                    static const QVariantList numbers = {
                        std::numeric_limits<qlonglong>::min(), std::numeric_limits<qlonglong>::max(),
                        qlonglong(-1), qlonglong(0), -0.5, -1e300, 1e300, 2.5, qlonglong(1) << 53,
                        (qlonglong(1) << 53) + 1};
                    v = numbers[r % numbers.size()];
                }
                }
            }
            rows.append({v, i});
        }
        VSTGrid grid;
        grid.setColumns(columns({"V", "SEQ"}));
        VSTFillFromResult(result({"V", "SEQ"}, rows), grid, nullptr, true);
        const VSTModel &model = grid.vstModel();
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            grid.vstModel().sortBy(1, Qt::AscendingOrder); // a known order for the ties
            grid.vstModel().sortBy(0, order);
            const QVector<int> shown = model.shownNodes();
            for (int i = 1; i < shown.size(); ++i) {
                int c = VSTCompareNodes(model, shown[i - 1], shown[i], 0);
                if (order == Qt::DescendingOrder)
                    c = -c;
                QVERIFY2(c <= 0, qPrintable(QString("rows %1 and %2 out of order")
                                                .arg(i - 1)
                                                .arg(i)));
                if (c == 0)
                    QVERIFY(shown[i - 1] < shown[i]);
            }
        }
    }

    void sortKeepsSelectedRecords()
    {
        VSTGrid grid;
        grid.setColumns(columns({"N"}));
        fillNumbers(grid, ints({30, 10, 20}));
        grid.focusNode(0); // the record 30
        VSTSortByHeader(grid, 0);
        QCOMPARE(grid.focusedNode(), 0);
        QCOMPARE(grid.selectedNodes(), QVector<int>({0}));
        QCOMPARE(grid.currentIndex().row(), 2);
    }

    void refreshFocusesTheSameIndex_data()
    {
        QTest::addColumn<int>("rowsBefore");
        QTest::addColumn<int>("focusedIndex"); // -1: nothing focused
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<int>("expectedIndex");
        QTest::newRow("same count") << 5 << 3 << 5 << 3;
        QTest::newRow("more rows") << 3 << 2 << 8 << 2;
        QTest::newRow("fewer rows: first row") << 5 << 4 << 2 << 0;
        QTest::newRow("nothing focused: first row") << 4 << -1 << 4 << 0;
        QTest::newRow("empty after") << 4 << 1 << 0 << -1;
    }
    void refreshFocusesTheSameIndex()
    {
        QFETCH(int, rowsBefore);
        QFETCH(int, focusedIndex);
        QFETCH(int, rowsAfter);
        QFETCH(int, expectedIndex);
        VSTGrid grid;
        grid.setColumns(columns({"N"}));
        const auto fill = [&](int count, int base) {
            QVariantList values;
            for (int i = 0; i < count; ++i)
                values.append(qlonglong(base + i));
            fillNumbers(grid, values);
        };
        fill(rowsBefore, 100);
        grid.clearSelection();
        grid.setCurrentIndex({});
        if (focusedIndex >= 0)
            grid.focusNode(focusedIndex);
        fill(rowsAfter, 500); // other records: the index is kept, not the record
        if (expectedIndex < 0) {
            QCOMPARE(grid.focusedNode(), -1);
            return;
        }
        QCOMPARE(grid.currentIndex().row(), expectedIndex);
        QCOMPARE(grid.currentIndex().data().toString(), QString::number(500 + expectedIndex));
        QCOMPARE(grid.selectedCount(), 1);
    }

    void refreshFocusCountsTheSortedPosition()
    {
        VSTGrid grid;
        grid.setColumns(columns({"N"}));
        fillNumbers(grid, ints({9, 1, 5}));
        VSTSortByHeader(grid, 0);
        grid.focusNode(2); // 5, second in sorted order
        fillNumbers(grid, ints({7, 3, 8}));
        QCOMPARE(grid.currentIndex().data().toString(), QString("7"));
    }

    void levelsBuildTheBlockingTree_data()
    {
        QTest::addColumn<QVariantList>("levels");
        QTest::addColumn<QString>("parents");
        QTest::newRow("chain, second child, new top") << ints({1, 2, 3, 2, 1}) << "-,0,1,0,-";
        QTest::newRow("flat") << ints({1, 1, 1}) << "-,-,-";
        QTest::newRow("two chains") << ints({1, 2, 3, 1, 2, 2}) << "-,0,1,-,3,3";
        QTest::newRow("back up two levels") << ints({1, 2, 3, 4, 2, 3}) << "-,0,1,2,0,4";
        QTest::newRow("deeper jump hangs under the previous row") << ints({1, 3, 3}) << "-,0,0";
        QTest::newRow("first row deep stays on top") << ints({2, 1, 2}) << "-,-,1";
        QTest::newRow("missing level is top") << ints({1, 2, -1, 2}) << "-,0,-,2";
    }
    void levelsBuildTheBlockingTree()
    {
        QFETCH(QVariantList, levels);
        QFETCH(QString, parents);
        VSTGrid grid;
        grid.setColumns(columns({"SID", "LEVEL1"}));
        QVector<QVariantList> rows;
        for (int i = 0; i < levels.size(); ++i)
            rows.append({qlonglong(100 + i), levels[i]});
        VSTFillFromResult(result({"SID", "LEVEL1"}, rows), grid, nullptr, true);
        VSTBuildLevelTree(grid, "LEVEL1");
        QCOMPARE(parentsText(grid.vstModel()), parents);
        // The view shows the same tree, fully expanded, in the original order.
        QCOMPARE(grid.vstModel().shownNodes().size(), levels.size());
        QStringList walked;
        for (QModelIndex index = grid.model()->index(0, 0); index.isValid();
             index = grid.indexBelow(index))
            walked.append(index.data().toString());
        QCOMPARE(walked, shownColumn(grid, 0));
        QCOMPARE(walked.size(), levels.size());
    }

    void treeSortsSiblingsWithinTheirParent()
    {
        VSTGrid grid;
        grid.setColumns(columns({"SID", "LEVEL1"}));
        VSTFillFromResult(result({"SID", "LEVEL1"},
                                 {{30, 1}, {32, 2}, {31, 2}, {10, 1}, {12, 2}}),
                          grid, nullptr, true);
        VSTBuildLevelTree(grid, "LEVEL1");
        VSTSortByHeader(grid, 0);
        QCOMPARE(shownColumn(grid, 0), QStringList({"10", "12", "30", "31", "32"}));
    }

    void cellText_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bytes null") << "BYTES" << QVariant() << "";
        QTest::newRow("bytes zero") << "BYTES" << QVariant(qlonglong(0)) << "0 байт";
        QTest::newRow("bytes 1024") << "BYTES" << QVariant(qlonglong(1024)) << "1024 байт";
        QTest::newRow("bytes 1536") << "bytes" << QVariant(qlonglong(1536)) << "1,5 Кб";
        QTest::newRow("bytes 1 GiB") << "BYTES" << QVariant(1073741824.0) << "1024 Мб";
        QTest::newRow("bytes over a text") << "BYTES" << QVariant("UNLIMITED") << "UNLIMITED";
        QTest::newRow("seconds over a text") << "SECONDS" << QVariant("n/a") << "n/a";
        QTest::newRow("seconds null") << "SECONDS" << QVariant() << "";
        QTest::newRow("seconds zero") << "SECONDS" << QVariant(qlonglong(0)) << "0  сек.";
        QTest::newRow("seconds 59") << "Seconds" << QVariant(qlonglong(59)) << "59 сек.";
        QTest::newRow("seconds hour") << "SECONDS" << QVariant(qlonglong(7300)) << "2  час.";
        QTest::newRow("plain integer") << "" << QVariant(qlonglong(1234567)) << "1234567";
        QTest::newRow("plain float") << "" << QVariant(1234.5) << "1234,5";
        QTest::newRow("plain text") << "OTHER" << QVariant("ONLINE") << "ONLINE";
        QTest::newRow("plain date")
            << "" << QVariant(QDateTime(QDate(2024, 2, 9), QTime(0, 0))) << "09.02.2024";
        QTest::newRow("plain date-time")
            << "" << QVariant(QDateTime(QDate(2024, 2, 9), QTime(7, 5, 3)))
            << "09.02.2024 07:05:03";
    }
    void cellText()
    {
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        VSTGrid grid;
        QVector<TVSTColumn> cols = columns({"V"});
        cols[0].DisplayFormat = format;
        grid.setColumns(cols);
        VSTFillFromResult(result({"V"}, {{value}}), grid, nullptr, true);
        QCOMPARE(VSTGetCellText(grid.vstModel(), 0, 0), expected);
        QCOMPARE(grid.model()->index(0, 0).data().toString(), expected);
        QCOMPARE(VSTGetCellText(grid.vstModel(), 0, -1), QString());
    }

    void findNodesInTreeOrder()
    {
        VSTGrid grid;
        grid.setColumns(columns({"NAME", "N"}));
        VSTFillFromResult(result({"NAME", "N"},
                                 {{"Alpha", 2}, {"beta", 1}, {"ALPHABET", 1}, {QVariant(), 3}}),
                          grid, nullptr, true);
        const VSTModel &model = grid.vstModel();
        QCOMPARE(VSTFindNodeByValue(model, 1, qlonglong(1)), 1);
        QCOMPARE(VSTFindNodeByValue(model, 0, "Alpha"), 0);
        QCOMPARE(VSTFindNodeByValue(model, 0, "alpha"), -1);
        QCOMPARE(VSTFindNodeByValue(model, 1, qlonglong(7)), -1);
        QCOMPARE(VSTFindNodeByText(model, 0, "habet"), 2);
        QCOMPARE(VSTFindNodeByText(model, 0, "zzz"), -1);
        VSTSortByHeader(grid, 0); // NULL, ALPHABET, Alpha, beta
        QCOMPARE(VSTFindNodeByValue(model, 1, qlonglong(1)), 2);
        QCOMPARE(VSTFindNodeByText(model, 0, "alpha"), 2);
    }

    void widthsTextRoundTrip_data()
    {
        QTest::addColumn<QString>("applied");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all columns") << "120,80,45" << "120,80,45";
        QTest::newRow("extra numbers ignored") << "11,22,33,44,55" << "11,22,33";
        QTest::newRow("fewer numbers") << "150" << "150,70,80";
        QTest::newRow("empty changes nothing") << "" << "60,70,80";
        QTest::newRow("blanks around numbers") << " 90, 91 ,92" << "90,91,92";
    }
    void widthsTextRoundTrip()
    {
        QFETCH(QString, applied);
        QFETCH(QString, expected);
        VSTGrid grid;
        QVector<TVSTColumn> cols = columns({"A", "B", "C"});
        cols[1].Visible = false; // a hidden column keeps its width too
        grid.setColumns(cols);
        VSTRememberColumnWidths(grid);
        QCOMPARE(VSTColumnWidthsText(grid), QString("60,70,80"));
        VSTApplyColumnWidths(grid, applied);
        QCOMPARE(VSTColumnWidthsText(grid), expected);
        QStringList references;
        for (const TVSTColumn &column : grid.vstModel().columns())
            references.append(QString::number(column.ReferenceWidth));
        QCOMPARE(references.join(','), expected);
        QCOMPARE(grid.header()->sectionSize(0), expected.section(',', 0, 0).toInt());

        VSTGrid other;
        other.setColumns(columns({"A", "B", "C"}));
        VSTApplyColumnWidths(other, VSTColumnWidthsText(grid));
        QCOMPARE(VSTColumnWidthsText(other), expected);
    }

    void widthsTextWithNonNumberFails()
    {
        VSTGrid grid;
        grid.setColumns(columns({"A", "B"}));
        QVERIFY_THROWS_EXCEPTION(ConversionError, VSTApplyColumnWidths(grid, "100,wide"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, VSTApplyColumnWidths(grid, "100,,50"));
    }

    void autoFitFollowsRowsAndReferenceWidths()
    {
        VSTGrid grid;
        grid.setColumns(columns({"NAME", "N"}));
        grid.show();
        VSTAutoFitColumns(grid, true);
        QCOMPARE(VSTColumnWidthsText(grid), QString("60,70")); // no rows: reference widths

        const QString wide(80, QChar('W'));
        VSTFillFromResult(result({"NAME", "N"}, {{wide, 1}}), grid, nullptr, true);
        VSTAutoFitColumns(grid, true);
        QVERIFY(grid.columnWidthOf(0) > grid.fontMetrics().horizontalAdvance(wide));
        QCOMPARE(grid.vstModel().column(0).ReferenceWidth, 60);

        VSTAutoFitColumns(grid, false);
        QCOMPARE(VSTColumnWidthsText(grid), QString("60,70"));
    }

    // The grid measures texts with the font metrics and lays out only the widest; the width it
    // finds must be the one the view's own cell-by-cell way finds, wherever the view is
    // scrolled, with rows in a font of their own, and with every row or none measured.
    // Numbers show with 15 significant digits and the locale's decimal comma, whatever way the
    // text is found: values of every size, values with few digits, values that round up.
    void floatTextsHaveFifteenSignificantDigits()
    {
        QRandomGenerator random(2026);
        QVector<double> values = {0.1 + 0.2, 1.0 / 3, 2.0 / 3, 1e-5, 1.5e-7, 123456.789, 1e15,
                                  1234567890123456.0, 9.999999999999995, 0.30000000000000004,
                                  -2.5, 1e300, 4.9e-324, 99999999999999.95};
        for (int i = 0; i < 20000; ++i) {
            quint64 bits = random.generate64();
            double any;
            std::memcpy(&any, &bits, sizeof any);
            if (std::isfinite(any))
                values.append(any);
            values.append(random.bounded(100000000) / 1000.0 + 0.001);
            values.append(random.generateDouble() * std::pow(10.0, random.bounded(-20, 20)));
        }
        for (const double value : values) {
            char printed[64];
            std::snprintf(printed, sizeof printed, "%.15g", value);
            const QString expected = QString::fromLatin1(printed).replace('.', ',');
            QCOMPARE(VSTValueText(value), expected);
        }
    }

    void contentWidthAgreesWithTheView_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("boldRows");
        QTest::newRow("view's precision") << 1000 << false;
        QTest::newRow("some rows in bold") << 1000 << true;
        QTest::newRow("few rows") << 40 << false;
        QTest::newRow("shown rows only") << 0 << false;
        QTest::newRow("every row") << -1 << true;
    }
    void contentWidthAgreesWithTheView()
    {
        QFETCH(int, precision);
        QFETCH(bool, boldRows);
        QRandomGenerator random(77);
        const QStringList pieces = {"i", "W", "l", "m", "Ж", "ш", "1", " ", ".", "MM",
                                    "AV", "To", "Ty", "fi", "LT", "W."};
        QVector<QVariantList> rows;
        for (int i = 0; i < 3000; ++i) {
            QString text;
            for (int k = random.bounded(1, 25); k > 0; --k)
                text += pieces[random.bounded(pieces.size())];
            rows.append({text, qlonglong(random.bounded(1000000)) * (i % 7 ? 1 : 997),
                         i % 5 ? QVariant(i / 3.0) : QVariant()});
        }
        // The view's way, as a subclass reaches it.
        struct Grid : VSTGrid
        {
            int viewWidth(int column) const { return QTreeView::sizeHintForColumn(column); }
        } grid;
        grid.setColumns(columns({"TEXT", "N", "F"}));
        grid.header()->setResizeContentsPrecision(precision);
        if (boldRows)
            grid.vstModel().setStyleFunc([](const VSTModel &, int node, int, int role) {
                QFont bold;
                bold.setBold(true);
                return role == Qt::FontRole && node % 4 == 0 ? QVariant(bold) : QVariant();
            });
        grid.resize(400, 300);
        grid.show();
        VSTFillFromResult(result({"TEXT", "N", "F"}, rows), grid, nullptr, true);
        for (const int scrolledTo : {0, 1500, 2999}) {
            grid.scrollTo(grid.model()->index(scrolledTo, 0));
            for (int column = 0; column < 3; ++column)
                QCOMPARE(grid.sizeHintForColumn(column), grid.viewWidth(column));
        }
    }

    void searchShowsRowsContainingTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("shownIds");
        QTest::newRow("ignores case") << "sys" << false << QStringList({"1", "2"});
        QTest::newRow("exact case") << "Sys" << true << QStringList({"2"});
        QTest::newRow("across two cells") << "ab" << false << QStringList({"4"});
        QTest::newRow("hidden column not searched") << "secret" << false << QStringList();
        QTest::newRow("bytes as shown") << "Кб" << false << QStringList({"1"});
        QTest::newRow("seconds as shown") << "мин" << false << QStringList({"2"});
        QTest::newRow("cyrillic ignores case") << "пОЛЬЗ" << false << QStringList({"3"});
        QTest::newRow("untrimmed text") << " сек" << false << QStringList({"1", "3"});
        QTest::newRow("first cell") << "4" << false << QStringList({"4"});
        QTest::newRow("nothing") << "zzz" << false << QStringList();
        QTest::newRow("empty shows all") << "" << false << QStringList({"1", "2", "3", "4"});
    }
    void searchShowsRowsContainingTheText()
    {
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, shownIds);
        VSTGrid grid;
        QVector<TVSTColumn> cols = columns({"ID", "NAME", "NOTE", "OWNER", "SIZE", "WAIT"});
        cols[2].Visible = false;
        cols[4].DisplayFormat = "BYTES";
        cols[5].DisplayFormat = "SECONDS";
        grid.setColumns(cols);
        const QVariant null;
        VSTFillFromResult(result({"ID", "NAME", "NOTE", "OWNER", "SIZE", "WAIT"},
                                 {{1, "SYS", "secret", "root", 2048, 5},
                                  {2, "Sys tem", "secret", "x", 10, 70},
                                  {3, "ПОЛЬЗОВАТЕЛЬ", "secret", null, null, 9},
                                  {4, "Gamma", "secret", "beta", null, null}}),
                          grid, nullptr, true);
        grid.vstModel().applySearch(text, caseSensitive ? Qt::CaseSensitive
                                                        : Qt::CaseInsensitive);
        QCOMPARE(shownColumn(grid, 0), shownIds);
        QCOMPARE(grid.model()->rowCount(), shownIds.size());
        QCOMPARE(grid.vstModel().shownCount(), shownIds.size());
        grid.vstModel().showAll();
        QCOMPARE(grid.model()->rowCount(), 4);
    }

    // The search runs over a prepared text of all rows; it must show exactly the rows whose
    // joined cell texts contain the text.
    void searchAgreesWithJoinedCellTexts()
    {
        QRandomGenerator random(77);
        const QStringList words = {"Ab", "bA", "Ёлка", "ЁЛ", "x%", "ß", "10", "0,5", ""};
        QVector<QVariantList> rows;
        for (int i = 0; i < 400; ++i) {
            QVariantList row;
            for (int c = 0; c < 4; ++c) {
                const int r = random.bounded(12);
                row.append(r < 9 ? QVariant(words[r]) : r == 9 ? QVariant(qlonglong(r * i))
                           : r == 10 ? QVariant(0.5 * i) : QVariant());
            }
            rows.append(row);
        }
        VSTGrid grid;
        QVector<TVSTColumn> cols = columns({"A", "B", "C", "D"});
        cols[2].Visible = false;
        cols[3].DisplayFormat = "BYTES";
        grid.setColumns(cols);
        VSTFillFromResult(result({"A", "B", "C", "D"}, rows), grid, nullptr, true);
        VSTModel &model = grid.vstModel();
        for (const char *needle : {"ab", "AB", "ёл", "лкаa", "%", "0,5", "1 ", "Кб", "ss"}) {
            for (const Qt::CaseSensitivity cs : {Qt::CaseInsensitive, Qt::CaseSensitive}) {
                model.applySearch(needle, cs);
                QVector<int> expected;
                for (int node = 0; node < model.nodeCount(); ++node) {
                    const QString joined = VSTGetCellText(model, node, 0)
                                           + VSTGetCellText(model, node, 1)
                                           + VSTGetCellText(model, node, 3);
                    if (joined.contains(needle, cs))
                        expected.append(node);
                }
                QCOMPARE(model.shownNodes(), expected);
            }
        }
    }

    void hidingAColumnTakesItOutOfTheSearch()
    {
        VSTGrid grid;
        grid.setColumns(columns({"NAME", "NOTE"}));
        VSTFillFromResult(result({"NAME", "NOTE"}, {{"a", "needle"}, {"b", "hay"}}), grid,
                          nullptr, true);
        grid.vstModel().applySearch("needle", Qt::CaseInsensitive);
        QCOMPARE(grid.vstModel().shownCount(), 1);
        grid.setColumnVisible(1, false);
        QVERIFY(grid.header()->isSectionHidden(1));
        grid.vstModel().applySearch("needle", Qt::CaseInsensitive);
        QCOMPARE(grid.vstModel().shownCount(), 0);
        grid.setColumnVisible(1, true);
        QCOMPARE(grid.header()->sectionSize(1), 70);
        grid.vstModel().applySearch("HAY", Qt::CaseInsensitive);
        QCOMPARE(shownColumn(grid, 0), QStringList({"b"}));
    }

    void searchIsKeptByRefresh()
    {
        VSTGrid grid;
        TFindFrame find;
        find.bind(&grid);
        grid.setColumns(columns({"NAME"}));
        const auto fill = [&](const QStringList &names) {
            QVector<QVariantList> rows;
            for (const QString &name : names)
                rows.append({name});
            VSTFillFromResult(result({"NAME"}, rows), grid, &find, true);
        };
        fill({"SYS", "SCOTT", "SYSTEM"});
        find.cmbeFind()->setText("sys");
        find.applySearch();
        QCOMPARE(shownColumn(grid, 0), QStringList({"SYS", "SYSTEM"}));
        fill({"HR", "SYSMAN", "DBSNMP", "sys2"});
        QCOMPARE(shownColumn(grid, 0), QStringList({"SYSMAN", "sys2"}));
        QCOMPARE(grid.currentIndex().data().toString(), QString("SYSMAN"));
    }

    void selectAllTakesShownRowsOnly()
    {
        VSTGrid grid;
        grid.setColumns(columns({"NAME"}));
        VSTFillFromResult(result({"NAME"}, {{"a1"}, {"b1"}, {"a2"}, {"b2"}}), grid, nullptr,
                          true);
        grid.vstModel().applySearch("a", Qt::CaseInsensitive);
        grid.selectAllShown();
        QCOMPARE(grid.selectedNodes(), QVector<int>({0, 2}));
    }
};

QTEST_MAIN(TestVSTGrid)
#include "tst_vstgrid.moc"
