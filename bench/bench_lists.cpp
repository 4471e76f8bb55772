// Opening, sorting, searching and exporting a list of 100 000 rows on a fresh demo instance,
// each against reading the same query straight through SQLite in the same process.
//
// Prints "name value unit" lines, then the ratios. Small figures are medians of repetitions.

#include "../tests/demo/DemoTestInstance.h"

#include "listforms/FindFrame.h"
#include "listforms/ListQuery.h"
#include "listforms/VSTExport.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include "local/SqliteDb.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

using namespace ListForms;

namespace {

constexpr int kRows = 100000;

// Ten columns of the kinds a dictionary list shows: numbers, names, codes, dates, sizes,
// percentages and free text, with NULLs where a real list has them.
const char *const kFields[] = {"OBJ_ID",   "OBJ_NAME",  "OWNER",    "OBJ_TYPE", "STATUS",
                               "CREATED",  "LAST_DDL",  "SEG_SIZE", "PCT_USED", "COMMENTS"};
constexpr int kColumns = int(std::size(kFields));
constexpr int kSortColumn = 1; // OBJ_NAME
constexpr int kIdColumn = 0;

QString selectText()
{
    QStringList fields;
    for (const char *field : kFields)
        fields << QString::fromLatin1(field).toLower();
    return QStringLiteral("SELECT %1 FROM bench_objects").arg(fields.join(QStringLiteral(", ")));
}

void createBenchTable(const QString &instanceFile)
{
    Local::SqliteDb db;
    db.open(instanceFile);
    db.exec(QStringLiteral(
        "CREATE TABLE bench_objects (obj_id NUMBER, obj_name VARCHAR2(30), owner VARCHAR2(30), "
        "obj_type VARCHAR2(19), status VARCHAR2(7), created DATE, last_ddl DATE, "
        "seg_size NUMBER, pct_used NUMBER, comments VARCHAR2(200))"));
    const QStringList owners = {"SYS", "SYSTEM", "SCOTT", "HR", "OE", "SH", "DBSNMP", "OUTLN",
                                "CTXSYS", "MDSYS", "XDB", "APEX_040200", "BI", "PM", "IX"};
    const QStringList types = {"TABLE", "INDEX", "VIEW", "SYNONYM", "PACKAGE", "PACKAGE BODY",
                               "PROCEDURE", "FUNCTION", "SEQUENCE", "TRIGGER", "TYPE", "LOB"};
    const QStringList words = {"Журнал", "операций", "таблица", "индекс", "пользователя",
                               "archive", "temporary", "сегмент", "данных", "history"};
    std::mt19937 random(20261213);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const auto name = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(pick(10) == 0 ? '_' : 'A' + pick(26));
        return text;
    };
    Local::Transaction transaction(db);
    Local::Statement insert =
        db.prepare(QStringLiteral("INSERT INTO bench_objects VALUES (?,?,?,?,?,?,?,?,?,?)"));
    const double firstDay = 2459000.5; // 2020-05-31
    for (int id = 1; id <= kRows; ++id) {
        insert.reset();
        insert.bind(1, id);
        insert.bind(2, name(6 + pick(18)));
        insert.bind(3, owners[pick(int(owners.size()))]);
        insert.bind(4, types[pick(int(types.size()))]);
        insert.bind(5, pick(20) == 0 ? QVariant()
                                     : QVariant(pick(8) == 0 ? QStringLiteral("INVALID")
                                                             : QStringLiteral("VALID")));
        insert.bind(6, firstDay + pick(2000) + pick(86400) / 86400.0);
        insert.bind(7, pick(5) == 0 ? QVariant() : QVariant(firstDay + 500 + pick(1500)));
        insert.bind(8, pick(10) == 0 ? QVariant() : QVariant(qlonglong(pick(1 << 30)) * 8));
        insert.bind(9, pick(7) == 0 ? QVariant() : QVariant(pick(10000) / 100.0 + 0.001));
        QString comment;
        if (pick(5) >= 2) {
            for (int w = 0, n = 2 + pick(4); w < n; ++w)
                comment += (w ? QStringLiteral(" ") : QString()) + words[pick(10)];
        }
        insert.bind(10, comment.isEmpty() ? QVariant() : QVariant(comment));
        insert.step();
    }
    transaction.commit();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// CPU milliseconds of this thread for one run of the body, after the untimed setup. Everything
// measured runs on this thread; CPU time leaves out the time other work on the machine takes.
double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double timeOnce(const std::function<void()> &setup, const std::function<void()> &body)
{
    if (setup)
        setup();
    const double start = threadMs();
    body();
    return threadMs() - start;
}

// One repetition of everything, for runs under a profiler ("--once").
int g_repetitions = 0;

// Runs of each figure. A shared machine moves single runs by a third either way, so the
// medians need more runs than a quiet one would.
constexpr int kRuns = 11;

// A figure and its ratio to the reference. Other work on the machine comes and goes, so every
// run of the body follows a run of the reference, and the ratio is the median of those pairs.
struct Figure
{
    double ms = 0;
    double ratio = 0;
};

class Timing
{
public:
    explicit Timing(std::function<void()> reference) : m_reference(std::move(reference)) {}

    void addRun(double ms, double referenceMs)
    {
        m_runs.push_back(ms);
        m_ratios.push_back(ms / referenceMs);
        m_references.push_back(referenceMs);
    }

    double reference() { return timeOnce({}, m_reference); }

    Figure take()
    {
        const Figure figure{median(m_runs), median(m_ratios)};
        m_runs.clear();
        m_ratios.clear();
        return figure;
    }

    Figure measure(int repetitions, const std::function<void()> &setup,
                   const std::function<void()> &body)
    {
        if (g_repetitions > 0)
            repetitions = g_repetitions;
        for (int i = 0; i < repetitions; ++i) {
            const double referenceMs = reference();
            addRun(timeOnce(setup, body), referenceMs);
        }
        return take();
    }

    double referenceMedian() const { return median(m_references); }

private:
    std::function<void()> m_reference;
    std::vector<double> m_runs;
    std::vector<double> m_ratios;
    std::vector<double> m_references;
};

size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// Every value read with the getter of its storage class, as a program on SQLite alone would.
qint64 readRaw(const QString &instanceFile, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(instanceFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    qint64 checksum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const int n = sqlite3_column_count(statement);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(statement, i);
                break;
            case SQLITE_FLOAT:
                checksum += qint64(sqlite3_column_double(statement, i));
                break;
            case SQLITE_TEXT:
                checksum += sqlite3_column_text(statement, i)[0];
                checksum += sqlite3_column_bytes(statement, i);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return checksum;
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%-14s %10.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Oracle::pinLocalTimeZone(); // as the program does
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--once")))
        g_repetitions = 1;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    DemoTestInstance instance;
    createBenchTable(instance.path());
    const auto session = instance.system();
    const QString sql = selectText();

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *findFrame = new TFindFrame(&window);
    auto *grid = new VSTGrid(&window);
    layout->addWidget(findFrame);
    layout->addWidget(grid);
    findFrame->bind(grid);
    QVector<TVSTColumn> columns;
    for (const char *field : kFields) {
        TVSTColumn column;
        column.FieldName = QString::fromLatin1(field);
        column.Caption = column.FieldName.toLower();
        columns.append(column);
    }
    grid->setColumns(columns);
    window.resize(1200, 700);
    window.show();
    QApplication::processEvents();

    ListQuery query(session.get());
    query.setSql(sql);
    VSTModel &model = grid->vstModel();
    const auto clearGrid = [&] {
        model.sortBy(-1, Qt::AscendingOrder);
        model.clear();
        QApplication::processEvents();
    };
    const auto openList = [&] {
        VSTFillFromQuery(query, *grid, findFrame, true);
        VSTAutoFitColumns(*grid, true);
        QApplication::processEvents();
    };

    // Warm both paths once: the file pages, the demo's schema cache, the locale texts.
    readRaw(instance.path(), sql);
    clearGrid();
    openList();
    if (model.nodeCount() != kRows) {
        std::fprintf(stderr, "the list holds %d rows, not %d\n", model.nodeCount(), kRows);
        return 1;
    }

    Timing timing([&] { readRaw(instance.path(), sql); });

    // The demo session's share of opening: the query alone, its result dropped.
    const Figure fetch = timing.measure(kRuns, {}, [&] { query.open(); });
    const Figure open = timing.measure(kRuns, clearGrid, openList);

    clearGrid();
    const size_t before = heapInUse();
    openList();
    const size_t after = heapInUse();
    const double bytesPerCell = double(after - before) / (double(kRows) * kColumns);

    const Figure sort = timing.measure(
        kRuns,
        [&] {
            model.sortBy(kIdColumn, Qt::AscendingOrder);
            QApplication::processEvents();
        },
        [&] {
            VSTSortByHeader(*grid, kSortColumn);
            QApplication::processEvents();
        });

    // A keystroke in the search box: the first one after a load, and the ones after it.
    QLineEdit *edit = findFrame->cmbeFind();
    edit->setFocus();
    QApplication::processEvents();
    const auto typeKey = [&](char key) {
        QTest::keyClick(edit, key);
        QApplication::processEvents();
    };
    const auto clearSearch = [&] {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QApplication::processEvents();
    };
    Timing firstKeys({});
    Timing nextKeys({});
    const auto timeKey = [&](Timing &keys, char key) {
        const double referenceMs = timing.reference();
        keys.addRun(timeOnce({}, [&] { typeKey(key); }), referenceMs);
    };
    for (int rep = 0; rep < (g_repetitions > 0 ? g_repetitions : kRuns); ++rep) {
        clearSearch();
        model.nodeChanged(0); // any change to the rows makes the next search start afresh
        timeKey(firstKeys, 'a');
        for (const char key : {'b', 'c'})
            timeKey(nextKeys, key);
        clearSearch();
        for (const char key : {'x', 'q'})
            timeKey(nextKeys, key);
    }
    clearSearch();
    const Figure searchFirst = firstKeys.take();
    const Figure search = nextKeys.take();

    QTemporaryDir exportDir;
    const QString exportFile = exportDir.filePath(QStringLiteral("objects.csv"));
    const Figure exported = timing.measure(kRuns, {}, [&] {
        VSTExportToFile(*grid, exportFile, efCSV, QStringLiteral("objects"));
    });

    print("raw", timing.referenceMedian(), "ms");
    print("fetch", fetch.ms, "ms");
    print("open", open.ms, "ms");
    print("sort", sort.ms, "ms");
    print("search_first", searchFirst.ms, "ms");
    print("search", search.ms, "ms");
    print("export", exported.ms, "ms");
    print("memory", bytesPerCell, "bytes/cell");

    std::printf("\n");
    print("fetch/raw", fetch.ratio, "");
    print("open/raw", open.ratio, "");
    print("sort/raw", sort.ratio, "");
    print("search/raw", search.ratio, "");
    print("search1/raw", searchFirst.ratio, "");
    print("export/raw", exported.ratio, "");
    print("bytes/cell", bytesPerCell, "");
    return 0;
}
