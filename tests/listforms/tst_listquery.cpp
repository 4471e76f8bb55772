#include "ListFixtures.h"

#include "../demo/DemoTestInstance.h"

#include "listforms/FindFrame.h"
#include "listforms/QviAppFilter.h"

#include "core/Modal.h"

#include <QDialog>
#include <QLabel>
#include <QtTest>

using namespace ListForms;
using ListFixtures::columns;
using ListFixtures::shownColumn;

// Lists filled by real queries on a fresh demo instance.
class TestListQuery : public QObject
{
    Q_OBJECT

    DemoTestInstance m_instance;
    std::unique_ptr<Oracle::Session> m_session;

    ListQuery usersQuery()
    {
        ListQuery query(m_session.get());
        query.setSql("SELECT u.username, u.user_id, u.account_status\r\n"
                     "  FROM dba_users u\r\n"
                     " WHERE u.username LIKE :1\r\n"
                     "ORDER BY 1");
        query.addParam("1", ftString, "%");
        return query;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_session = m_instance.system();
    }

    void fillsFromTheQueryWithNamedParameters()
    {
        ListQuery query = usersQuery();
        VSTGrid grid;
        grid.setColumns(columns({"USERNAME", "ACCOUNT_STATUS", "USER_ID"}));
        QVERIFY(VSTFillFromQuery(query, grid, nullptr, true));
        const QStringList names = shownColumn(grid, 0);
        QVERIFY(names.contains("SYS"));
        QVERIFY(names.contains("SCOTT"));
        QCOMPARE(VSTGetNodeValue(grid.vstModel(), VSTFindNodeByValue(grid.vstModel(), 0, "SYS"),
                                 "USER_ID"),
                 QVariant(qlonglong(0)));

        query.findParam("1")->Value = "SYS%";
        QVERIFY(VSTFillFromQuery(query, grid, nullptr, true));
        for (const QString &name : shownColumn(grid, 0))
            QVERIFY2(name.startsWith("SYS"), qPrintable(name));
    }

    void serverErrorIsShownAndLeavesTheGridEmpty()
    {
        ListQuery query(m_session.get());
        query.setSql("SELECT username FROM no_such_view");
        VSTGrid grid;
        grid.setColumns(columns({"USERNAME"}));
        VSTFillFromResult(ListFixtures::result({"USERNAME"}, {{"OLD"}}), grid, nullptr, true);
        QString shown;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            for (const QLabel *label : dialog.findChildren<QLabel *>())
                shown += label->text();
            return int(QDialog::Accepted);
        });
        QVERIFY(!VSTFillFromQuery(query, grid, nullptr, true));
        QVERIFY2(shown.contains("ORA-00942"), qPrintable(shown));
        QCOMPARE(grid.vstModel().nodeCount(), 0);
        QCOMPARE(grid.model()->rowCount(), 0);
    }

    void filteredQueriesRunOnTheServer_data()
    {
        QTest::addColumn<int>("preFilter");
        QTest::addColumn<QVector<TQviAppFilterField>>("fields");
        QTest::addColumn<QStringList>("users");
        const auto field = [](const QString &expr, TFieldType type, const QString &op,
                              const QVariant &value) {
            return TQviAppFilterField{expr, type, value, op, false};
        };
        QTest::newRow("contains, either case")
            << -1 << QVector<TQviAppFilterField>{field("u.username", ftString, "Содержит", "cot")}
            << QStringList({"SCOTT"});
        QTest::newRow("number from typed text")
            << -1 << QVector<TQviAppFilterField>{field("u.user_id", ftInteger, "Равно", "0")}
            << QStringList({"SYS"});
        QTest::newRow("preset and condition")
            << 1
            << QVector<TQviAppFilterField>{field("u.username", ftString, "Равно", "system")}
            << QStringList({"SYSTEM"});
        QTest::newRow("nothing matches")
            << -1
            << QVector<TQviAppFilterField>{field("u.username", ftString, "Равно", "nobody")}
            << QStringList();
    }
    void filteredQueriesRunOnTheServer()
    {
        QFETCH(int, preFilter);
        QFETCH(QVector<TQviAppFilterField>, fields);
        QFETCH(QStringList, users);
        ListQuery query = usersQuery();
        TFilterCatalog catalog;
        catalog.Presets = {{1, "Открытые", "u.account_status = 'OPEN'"}};
        TQviAppFilter filter;
        filter.Fields = fields;
        ApplyFilter(catalog, preFilter, query, filter);
        VSTGrid grid;
        grid.setColumns(columns({"USERNAME"}));
        QVERIFY(VSTFillFromQuery(query, grid, nullptr, true));
        QCOMPARE(shownColumn(grid, 0), users);
    }

    void levelColumnOfAHierarchicalQueryBuildsTheTree()
    {
        ListQuery query(m_session.get());
        query.setSql("SELECT LEVEL level1, 'row' || ROWNUM name FROM dual CONNECT BY LEVEL <= 3");
        VSTGrid grid;
        grid.setColumns(columns({"NAME", "LEVEL1"}));
        QVERIFY(VSTFillFromQuery(query, grid, nullptr, true));
        VSTBuildLevelTree(grid, "LEVEL1");
        const VSTModel &model = grid.vstModel();
        QCOMPARE(model.nodeCount(), 3);
        QCOMPARE(model.nodeParent(0), -1);
        QCOMPARE(model.nodeParent(1), 0);
        QCOMPARE(model.nodeParent(2), 1);
    }
};

QTEST_MAIN(TestListQuery)
#include "tst_listquery.moc"
