#pragma once

#include "../mainwindow/MainWindowFixtures.h"

#include "core/MainForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"
#include "monitoring/SessionsForm.h"

#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

// The console connected as SYSTEM to a fresh demo instance, with the main window and the
// monitoring commands installed; forms open through the main window's commands.
class MonitoringConsole : public Console
{
public:
    explicit MonitoringConsole(const QString &release = QStringLiteral("19.0.0.0.0"))
        : Console(release)
        , m_main(std::make_unique<Core::TMainForm>())
    {
        if (!connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")))
            qFatal("SYSTEM does not connect to the test instance");
        Monitoring::RegisterMonitoringForms(*m_main);
    }

    Core::TMainForm &main() { return *m_main; }

    // Runs a command of the main window and answers the form of its new or activated tab.
    template <typename Form> Form *run(const QString &command)
    {
        m_main->Command(command)->trigger();
        return qobject_cast<Form *>(m_main->pcMain()->currentWidget());
    }

    // Closes the tab of the form, which saves its settings.
    void closeTab(QWidget *form)
    {
        m_main->CloseTab(m_main->pcMain()->indexOf(form));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The statements and errors the operation log holds after the given count of entries.
    QStringList logSince(int count) const { return logTexts().mid(count); }
    int logCount() const { return logTexts().size(); }

    // Changes the instance's state behind the console's back, straight in its file, for a
    // situation the seed does not have.
    void changeInstance(const QString &sqliteSql)
    {
        Local::SqliteDb db;
        db.open(instancePath(), Local::SqliteDb::Mode::ReadWrite);
        db.exec(sqliteSql);
    }

    QString instancePath() const { return Oracle::Demo::instanceFilePath(Server); }

private:
    std::unique_ptr<Core::TMainForm> m_main;
};

// The node of the grid whose column has the value as text; -1 when no row has it.
inline int nodeWith(const ListForms::VSTGrid &grid, const QString &column, const QString &value)
{
    const ListForms::VSTModel &model = grid.vstModel();
    for (int node = 0; node < model.nodeCount(); ++node) {
        if (ListForms::VSTValueText(ListForms::VSTGetNodeValue(model, node, column)) == value)
            return node;
    }
    return -1;
}

inline int columnOf(const ListForms::VSTGrid &grid, const QString &field)
{
    const auto &columns = grid.vstModel().columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].FieldName.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Selects exactly the rows of the given values of the column, the first one focused.
inline void selectSids(ListForms::VSTGrid &grid, const QStringList &sids,
                       const QString &column = QStringLiteral("SID"))
{
    grid.selectionModel()->clearSelection();
    for (const QString &sid : sids) {
        const int node = nodeWith(grid, column, sid);
        QVERIFY2(node >= 0, qPrintable(sid));
        grid.selectionModel()->select(grid.vstModel().indexOfNode(node),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (!sids.isEmpty())
        grid.selectionModel()->setCurrentIndex(
            grid.vstModel().indexOfNode(nodeWith(grid, column, sids.first())),
            QItemSelectionModel::NoUpdate);
}

// Every row of a tree of name and value as "group/name=value", groups as their names.
inline QStringList treeRows(QTreeWidget *tree)
{
    QStringList result;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QTreeWidgetItem *item = *it;
        result << (item->parent() ? item->parent()->text(0) + QLatin1Char('/') + item->text(0) +
                                        QLatin1Char('=') + item->text(1)
                                  : item->text(0));
    }
    return result;
}
