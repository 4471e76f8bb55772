#include "ListFixtures.h"

#include "../runners/RunnerFixtures.h"

#include "listforms/FindFrame.h"
#include "listforms/OrderForm.h"
#include "listforms/SelectForm.h"
#include "listforms/VSTUtils.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ListForms;
using ListFixtures::shownColumn;

namespace {

// The first node whose value in the named column is the text; -1 when none.
int nodeWith(const VSTGrid &grid, const QString &column, const QString &value)
{
    const VSTModel &model = grid.vstModel();
    for (int node = 0; node < model.nodeCount(); ++node) {
        if (VSTGetNodeValue(model, node, column).toString() == value)
            return node;
    }
    return -1;
}

void selectNodes(VSTGrid &grid, const QVector<int> &nodes)
{
    grid.clearSelection();
    for (int node : nodes)
        grid.selectionModel()->select(grid.vstModel().indexOfNode(node),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void typeSearch(TFindFrame &find, const QString &text)
{
    QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(find.cmbeFind(), &focusIn);
    QTest::keyClicks(find.cmbeFind(), text);
}

// As a window system delivers it: press, release, double click, release.
void doubleClickNode(VSTGrid &grid, int node)
{
    // Clicks land only on a laid-out, shown view.
    grid.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.window()));
    grid.scrollTo(grid.vstModel().indexOfNode(node));
    QWidget *viewport = grid.viewport();
    const QPoint point = grid.visualRect(grid.vstModel().indexOfNode(node)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, point, viewport->mapToGlobal(point),
                            Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &doubleClick);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
}

void addProfile(Core::TMainDM &dm, const QString &name, const QVariant &pindex)
{
    Local::Statement insert =
        dm.ucConf().prepare("INSERT INTO Profiles (Name, DisplayName, PIndex) VALUES (?, '', ?)");
    insert.bind(1, name);
    insert.bind(2, pindex);
    insert.step();
}

QStringList profilesByPIndex(Core::TMainDM &dm)
{
    QStringList names;
    Local::Statement query =
        dm.ucConf().prepare("SELECT Name || '=' || IFNULL(PIndex, '-') FROM Profiles"
                            " ORDER BY PIndex, ID");
    while (query.step())
        names << query.textValue(0);
    return names;
}

// Forms of the test's own: profiles of the configuration database whose name is like the first
// parameter, by their order (for the order dialog); users of the profile given as the first
// parameter whose status is like the second (for a pick with parameters).
constexpr int OrderFormId = 9901;
constexpr int ProfileUsersFormId = 9902;

// A data module on a copy of the built catalogue, opened plain so that the test's forms can be
// added, a copy of the empty configuration database, and a fresh demo instance to connect to.
class TestFormsFixture
{
public:
    TestFormsFixture() : m_folder(ProgramFolder::Plain)
    {
        m_folder.addFile("debug.dat");
        {
            Local::SqliteDb catalog;
            catalog.open(m_folder.filePath("quvinta.db"), Local::SqliteDb::Mode::ReadWrite);
            addForm(catalog, OrderFormId, "Порядок: профили",
                    "SELECT <fields>' || char(13, 10) || '  FROM Profiles p' || char(13, 10)"
                    " || ' WHERE p.Name LIKE :1",
                    {"p.PIndex|1|N", "p.Name|2|Профиль", "p.ID||ID"});
            addForm(catalog, ProfileUsersFormId, "Выбор: Пользователи профиля",
                    "SELECT <fields>' || char(13, 10) || '  FROM dba_users u' || char(13, 10)"
                    " || ' WHERE u.profile = :1 AND u.account_status LIKE :2",
                    {"u.username|1|Пользователь", "u.account_status||Статус"});
            catalog.exec("INSERT INTO Params VALUES (9901, '1', 'ftString', '%', 1),"
                         " (9902, '1', 'ftString', 'DEFAULT', 1), (9902, '2', 'ftString', '%', 2)");
        }
        m_dataModule = std::make_unique<Core::TMainDM>(m_folder.path());
        QVERIFY(m_dataModule->DataModuleCreate());
        m_conf = std::make_unique<Core::TQvConf>(*m_dataModule);
    }

    Core::TMainDM &dm() { return *m_dataModule; }

    void connect()
    {
        Oracle::Demo::registerInstance("PICKFORMS", m_instanceDir.filePath("i.db"),
                                       "19.0.0.0.0");
        m_dataModule->ConnectMain(RunnerFixture::params("PICKFORMS"));
        QVERIFY(m_dataModule->ucMain()->isConnected());
    }

private:
    // Fields written "expr|sort|caption"; each is a grid column of the same name.
    static void addForm(Local::SqliteDb &catalog, int formId, const QString &caption,
                        const QString &sql, const QStringList &fields)
    {
        const QString id = QString::number(formId);
        catalog.exec("INSERT INTO Forms VALUES (" + id + ", '" + caption + "')");
        catalog.exec("INSERT INTO DataSets VALUES (" + id + ", '" + sql + "')");
        catalog.exec("INSERT INTO Grids VALUES (" + id + ", 1, " + id + ")");
        for (int i = 0; i < fields.size(); ++i) {
            const QStringList cells = fields[i].split('|');
            const QString sort = cells[1].isEmpty() ? "NULL" : cells[1];
            const QString position = QString::number(i + 1);
            catalog.exec("INSERT INTO Fields (DataSetID, Expr, SortIndex, Enabled, PIndex) VALUES ("
                         + id + ", '" + cells[0] + "', " + sort + ", 'T', " + position + ")");
            catalog.exec("INSERT INTO Columns (FormID, GridID, FieldName, Caption, Width, Visible,"
                         " Enabled, PIndex) VALUES (" + id + ", 1, '" + cells[0].section('.', 1)
                         + "', '" + cells[2] + "', 120, 'T', 'T', " + position + ")");
        }
    }

    MessageBoxRecorder m_boxes;
    ProgramFolder m_folder;
    QTemporaryDir m_instanceDir;
    std::unique_ptr<Core::TMainDM> m_dataModule;
    std::unique_ptr<Core::TQvConf> m_conf;
};

} // namespace

class TestPickSelect : public QObject
{
    Q_OBJECT

private slots:
    void pickRolesReturnsTheSelectedRowsInTreeOrder()
    {
        RunnerFixture fixture;
        fixture.connect();
        const qsizetype logBefore = fixture.dm().Log().entries().size();
        QStringList shownRoles;
        QString caption;
        QStringList counterTexts;
        bool selectEnabledAtStart = false;
        bool selectEnabledWithout = true;
        bool counterVisible = false;
        bool multiRow = false;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TSelectForm &>(dialog);
            VSTGrid &grid = *form.VST();
            caption = form.windowTitle();
            shownRoles = shownColumn(grid, 0);
            counterVisible = !form.lCount()->isHidden();
            multiRow = grid.selectionMode() == QAbstractItemView::ExtendedSelection;
            selectEnabledAtStart = form.btnSelect()->isEnabled();
            // Chosen against the sort order: the result follows the grid.
            selectNodes(grid, {nodeWith(grid, "ROLE", "RESOURCE"),
                               nodeWith(grid, "ROLE", "CONNECT")});
            counterTexts << form.lCount()->text();
            selectNodes(grid, {nodeWith(grid, "ROLE", "RESOURCE"), nodeWith(grid, "ROLE", "DBA"),
                               nodeWith(grid, "ROLE", "CONNECT")});
            counterTexts << form.lCount()->text();
            grid.clearSelection();
            counterTexts << form.lCount()->text();
            selectEnabledWithout = form.btnSelect()->isEnabled();
            selectNodes(grid, {nodeWith(grid, "ROLE", "RESOURCE"), nodeWith(grid, "ROLE", "DBA"),
                               nodeWith(grid, "ROLE", "CONNECT")});
            return int(QDialog::Accepted);
        });
        QStringList roles{"ALREADY"};
        QVERIFY(PickRoles(roles));
        QCOMPARE(roles, QStringList({"ALREADY", "CONNECT", "DBA", "RESOURCE"}));
        QCOMPARE(caption, QString("Выбор: Роли"));
        QVERIFY(counterVisible);
        QVERIFY(multiRow);
        QVERIFY(selectEnabledAtStart);
        QCOMPARE(counterTexts,
                 QStringList({"Выбрано 2 роли", "Выбрано 3 роли", "Выбрано 0 ролей"}));
        QVERIFY(!selectEnabledWithout);

        // Every role of the instance, in ascending order of the first column.
        QStringList expected;
        QVERIFY(fixture.dm().SelectList("SELECT role FROM dba_roles", expected));
        expected.sort();
        QCOMPARE(shownRoles, expected);
        // Reading is not logged, and nothing failed.
        QCOMPARE(fixture.logFrom(logBefore).size(), 0);
        QVERIFY(fixture.boxes().messages().isEmpty());
    }

    void cancelledPickLeavesTheList()
    {
        RunnerFixture fixture;
        fixture.connect();
        Core::ModalHandlerGuard guard([](QDialog &dialog) {
            auto &form = dynamic_cast<TSelectForm &>(dialog);
            form.VST()->selectAllShown();
            return int(QDialog::Rejected);
        });
        QStringList privileges{"CREATE SESSION"};
        QVERIFY(!PickSysPrivs(privileges));
        QCOMPARE(privileges, QStringList({"CREATE SESSION"}));
    }

    void searchHiddenRowsAreNotReturned()
    {
        RunnerFixture fixture;
        fixture.connect();
        int shownAfterSearch = -1;
        QString counter;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TSelectForm &>(dialog);
            VSTGrid &grid = *form.VST();
            grid.selectAllShown();
            typeSearch(*form.FindFrame(), "_group");
            shownAfterSearch = grid.vstModel().shownCount();
            grid.selectAllShown();
            counter = form.lCount()->text();
            return int(QDialog::Accepted);
        });
        QStringList groups;
        QVERIFY(PickConsumerGroups(groups));
        QStringList expected;
        QVERIFY(fixture.dm().SelectList("SELECT consumer_group FROM dba_rsrc_consumer_groups"
                                        " WHERE LOWER(consumer_group) LIKE '%\\_group%' ESCAPE '\\'",
                                        expected));
        expected.sort();
        QVERIFY(expected.size() >= 2);
        QCOMPARE(groups, expected);
        QCOMPARE(shownAfterSearch, int(expected.size()));
        QCOMPARE(counter, SelectedCountText(TSelectKind::ConsumerGroups, int(expected.size())));
        QVERIFY(!groups.contains("ORA$DIAGNOSTICS"));
    }

    void pickValueReturnsTheDoubleClickedRow()
    {
        RunnerFixture fixture;
        fixture.connect();
        bool counterHidden = false;
        bool singleRow = false;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TSelectForm &>(dialog);
            counterHidden = form.lCount()->isHidden();
            singleRow = form.VST()->selectionMode() == QAbstractItemView::SingleSelection;
            doubleClickNode(*form.VST(), nodeWith(*form.VST(), "PROFILE", "MONITORING_PROFILE"));
            // The double click confirmed the dialog.
            return dialog.result();
        });
        QVariant value = "unchanged";
        QVERIFY(PickValue(1053, {}, "PROFILE", value));
        QCOMPARE(value.toString(), QString("MONITORING_PROFILE"));
        QVERIFY(counterHidden);
        QVERIFY(singleRow);
    }

    void pickValueWithoutAFocusedRowIsNotConfirmed()
    {
        RunnerFixture fixture;
        fixture.connect();
        bool selectEnabled = true;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TSelectForm &>(dialog);
            typeSearch(*form.FindFrame(), "no such tablespace");
            selectEnabled = form.btnSelect()->isEnabled();
            return int(QDialog::Accepted);
        });
        QVariant value = "unchanged";
        QVERIFY(!PickValue(1054, {}, "TABLESPACE_NAME", value));
        QCOMPARE(value.toString(), QString("unchanged"));
        QVERIFY(!selectEnabled);
    }

    void pickUserTakesTheCaptionAndReturnsTheFocusedUser()
    {
        RunnerFixture fixture;
        fixture.connect();
        QString caption;
        int answer = QDialog::Accepted;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TSelectForm &>(dialog);
            caption = form.windowTitle();
            form.VST()->focusNode(nodeWith(*form.VST(), "USERNAME", "SCOTT"));
            return answer;
        });
        QCOMPARE(PickUser("Выбор: Пользователь"), QString("SCOTT"));
        QCOMPARE(caption, QString("Выбор: Пользователь"));
        answer = QDialog::Rejected;
        QCOMPARE(PickUser("Выбор: Пользователь"), QString());
    }

    void serverErrorIsShownAndNothingIsPicked()
    {
        RunnerFixture fixture;
        fixture.connect("SCOTT", "tiger");
        int rows = -1;
        QStringList messages;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            if (auto *form = qobject_cast<TSelectForm *>(&dialog)) {
                rows = form->VST()->vstModel().nodeCount();
                return int(QDialog::Accepted);
            }
            messages << dynamic_cast<Core::TDialogForm &>(dialog).message();
            return int(Core::TDialogForm::ResultClose);
        });
        QStringList users;
        QVERIFY(PickUsers(users));
        QVERIFY(users.isEmpty());
        QCOMPARE(rows, 0);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith("ORA-00942"), qPrintable(messages.first()));
    }

    // Every pick form of the catalogue on every release the console supports: all the rows the
    // instance has for it, and the chosen one returned.
    void catalogueForms_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<int>("formId");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("countSql");
        QTest::addColumn<QString>("chosen");
        struct Form
        {
            int id;
            const char *column;
            const char *countSql;
            const char *chosen;
        };
        const Form forms[] = {
            {1041, "ROLE", "SELECT COUNT(*) FROM dba_roles", "DBA"},
            {1042, "NAME", "SELECT COUNT(*) FROM system_privilege_map", "CREATE SESSION"},
            {1043, "USERNAME", "SELECT COUNT(*) FROM dba_users", "SCOTT"},
            {1044, "CONSUMER_GROUP", "SELECT COUNT(*) FROM dba_rsrc_consumer_groups",
             "LOW_GROUP"},
            {1053, "PROFILE", "SELECT COUNT(DISTINCT profile) FROM dba_profiles", "DEFAULT"},
            {1054, "TABLESPACE_NAME",
             "SELECT COUNT(*) FROM dba_tablespaces WHERE contents = 'PERMANENT'", "USERS"},
            {1055, "TABLESPACE_NAME",
             "SELECT COUNT(*) FROM dba_tablespaces WHERE contents = 'TEMPORARY'", "TEMP"},
        };
        for (const char *release : {"9.2.0.8.0", "10.2.0.4.0", "11.2.0.4.0", "19.0.0.0.0"}) {
            for (const Form &form : forms)
                QTest::addRow("%d on %s", form.id, release)
                    << release << form.id << form.column << form.countSql << form.chosen;
        }
    }
    void catalogueForms()
    {
        QFETCH(QString, release);
        QFETCH(int, formId);
        QFETCH(QString, column);
        QFETCH(QString, countSql);
        QFETCH(QString, chosen);
        static int instances = 0;
        RunnerFixture fixture(release, QString("PICK%1").arg(++instances));
        fixture.connect();

        QStringList shown;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TSelectForm &>(dialog);
            shown = shownColumn(*form.VST(), 0);
            form.VST()->focusNode(nodeWith(*form.VST(), column, chosen));
            return int(QDialog::Accepted);
        });
        QVariant value;
        QVERIFY(PickValue(formId, {}, column, value));
        QVERIFY2(fixture.boxes().messages().isEmpty(),
                 qPrintable(fixture.boxes().messages().join('\n')));
        QCOMPARE(value.toString(), chosen);
        QCOMPARE(QString::number(shown.size()), fixture.valueOf(countSql));
        QStringList sorted = shown;
        sorted.sort();
        QCOMPARE(shown, sorted);
    }

    void defaultTablespacesLeaveOutTemporaryAndUndo()
    {
        RunnerFixture fixture;
        fixture.connect();
        QMap<int, QStringList> shown;
        int formId = 0;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            shown[formId] = shownColumn(*dynamic_cast<TSelectForm &>(dialog).VST(), 0);
            return int(QDialog::Rejected);
        });
        QVariant value;
        for (int id : {1054, 1055}) {
            formId = id;
            PickValue(formId, {}, "TABLESPACE_NAME", value);
        }
        QVERIFY(shown[1054].contains("USERS"));
        QVERIFY(!shown[1054].contains("TEMP"));
        QVERIFY(!shown[1054].contains("UNDOTBS1"));
        QCOMPARE(shown[1055], QStringList({"TEMP"}));
    }

    void pickValueBindsTheGivenValuesInOrder()
    {
        TestFormsFixture fixture;
        fixture.connect();
        QStringList shown;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TSelectForm &>(dialog);
            shown = shownColumn(*form.VST(), 0);
            const QVector<int> nodes = form.VST()->vstModel().shownNodes();
            if (!nodes.isEmpty())
                form.VST()->focusNode(nodes.last());
            return int(QDialog::Accepted);
        });
        // The second parameter keeps the catalogue's default.
        QVariant value;
        QVERIFY(PickValue(ProfileUsersFormId, {"APP_PROFILE"}, "USERNAME", value));
        QStringList expected;
        QVERIFY(fixture.dm().SelectList(
            "SELECT username FROM dba_users WHERE profile = 'APP_PROFILE' ORDER BY 1", expected));
        QVERIFY(expected.size() >= 2);
        QCOMPARE(shown, expected);
        QCOMPARE(value.toString(), expected.last());

        QVERIFY(PickValue(ProfileUsersFormId, {"DEFAULT", "LOCKED"}, "USERNAME", value));
        QVERIFY(fixture.dm().SelectList("SELECT username FROM dba_users WHERE profile ="
                                        " 'DEFAULT' AND account_status = 'LOCKED' ORDER BY 1",
                                        expected));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(shown, expected);
    }

    // --- The order dialog, on the configuration database.

    void orderDialogStoresTheNewOrder()
    {
        TestFormsFixture fixture;
        Core::TMainDM &dm = fixture.dm();
        addProfile(dm, "SYSTEM@DEMO", QVariant());
        addProfile(dm, "SCOTT@DEMO", 0);
        addProfile(dm, "HR@DEMO", 1);
        addProfile(dm, "SYS@DEMO AS SYSDBA", 2);

        QString caption;
        QStringList shownAtStart;
        bool okAtStart = true;
        QStringList afterMoves;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TOrderForm &>(dialog);
            VSTGrid &grid = *form.VST();
            caption = form.windowTitle();
            shownAtStart = shownColumn(grid, 1);
            okAtStart = form.btnOk()->isEnabled();
            // The first row cannot go up, nor the last down.
            grid.focusNode(grid.vstModel().shownNodes().first());
            form.btnUp()->click();
            grid.focusNode(grid.vstModel().shownNodes().last());
            form.btnDown()->click();
            afterMoves << QString::number(form.btnOk()->isEnabled());
            // SYS two places up, then SYSTEM one down.
            grid.focusNode(nodeWith(grid, "NAME", "SYS@DEMO AS SYSDBA"));
            form.btnUp()->click();
            form.btnUp()->click();
            grid.focusNode(nodeWith(grid, "NAME", "SYSTEM@DEMO"));
            form.btnDown()->click();
            afterMoves << QString::number(form.btnOk()->isEnabled());
            afterMoves << shownColumn(grid, 1);
            return int(QDialog::Accepted);
        });
        QVERIFY(OrderItems(OrderFormId, {"%@DEMO%"}));
        QCOMPARE(caption, QString("Порядок: профили"));
        // A profile never ordered has no PIndex and comes first.
        QCOMPARE(shownAtStart,
                 QStringList({"SYSTEM@DEMO", "SCOTT@DEMO", "HR@DEMO", "SYS@DEMO AS SYSDBA"}));
        QVERIFY(!okAtStart);
        QCOMPARE(afterMoves, QStringList({"0", "1", "SYS@DEMO AS SYSDBA", "SYSTEM@DEMO",
                                          "SCOTT@DEMO", "HR@DEMO"}));
        QCOMPARE(profilesByPIndex(dm), QStringList({"SYS@DEMO AS SYSDBA=0", "SYSTEM@DEMO=1",
                                                    "SCOTT@DEMO=2", "HR@DEMO=3"}));
    }

    void orderDialogTakesItsParametersAndCancelStoresNothing()
    {
        TestFormsFixture fixture;
        Core::TMainDM &dm = fixture.dm();
        addProfile(dm, "SCOTT@DEMO", 5);
        addProfile(dm, "HR@DEMO", 7);
        addProfile(dm, "SCOTT@PROD", 6);
        QStringList shown;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TOrderForm &>(dialog);
            shown = shownColumn(*form.VST(), 1);
            form.btnDown()->click();
            return int(QDialog::Rejected);
        });
        QVERIFY(!OrderItems(OrderFormId, {"%@DEMO"}));
        QCOMPARE(shown, QStringList({"SCOTT@DEMO", "HR@DEMO"}));
        QCOMPARE(profilesByPIndex(dm),
                 QStringList({"SCOTT@DEMO=5", "SCOTT@PROD=6", "HR@DEMO=7"}));
    }
};

QTEST_MAIN(TestPickSelect)
#include "tst_pick_select.moc"
