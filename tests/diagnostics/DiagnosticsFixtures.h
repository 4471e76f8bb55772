#pragma once

#include "../mainwindow/MainWindowFixtures.h"

#include "core/MainForm.h"
#include "diagnostics/AWRForm.h"
#include "diagnostics/ReportForm.h"
#include "listforms/InputValueForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <memory>

// The console connected as SYSTEM to a fresh demo instance of the release, with the main window
// and the diagnostics commands installed; forms open through the main window's commands.
class DiagnosticsConsole : public Console
{
public:
    explicit DiagnosticsConsole(const QString &release = QStringLiteral("19.0.0.0.0"))
        : Console(release)
        , m_main(std::make_unique<Core::TMainForm>())
    {
        if (!connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")))
            qFatal("SYSTEM does not connect to the test instance");
        Diagnostics::RegisterDiagnosticsForms(*m_main);
    }

    Core::TMainForm &main() { return *m_main; }

    // Runs a command of the main window and answers the form of its new or activated tab.
    template <typename Form> Form *run(const QString &command)
    {
        m_main->Command(command)->trigger();
        return qobject_cast<Form *>(m_main->pcMain()->currentWidget());
    }

    template <typename Form> Form *current() const
    {
        return qobject_cast<Form *>(m_main->pcMain()->currentWidget());
    }

    int tabCount() const { return m_main->pcMain()->count(); }

    QStringList logSince(int count) const { return logTexts().mid(count); }
    int logCount() const { return int(logTexts().size()); }

    QString scalar(const QString &sql) { return query(sql).value(0); }

private:
    std::unique_ptr<Core::TMainForm> m_main;
};

// The node whose columns have the values as text; -1 when no row has them.
inline int nodeWhere(const ListForms::VSTGrid &grid, const QStringList &columns,
                     const QStringList &values)
{
    const ListForms::VSTModel &model = grid.vstModel();
    for (int node = 0; node < model.nodeCount(); ++node) {
        bool all = true;
        for (int i = 0; i < columns.size() && all; ++i)
            all = ListForms::VSTValueText(ListForms::VSTGetNodeValue(model, node, columns[i])) ==
                  values[i];
        if (all)
            return node;
    }
    return -1;
}

// Selects exactly the nodes, the first one focused.
inline void selectNodes(ListForms::VSTGrid &grid, const QVector<int> &nodes)
{
    grid.selectionModel()->clearSelection();
    for (int node : nodes) {
        QVERIFY(node >= 0);
        grid.selectionModel()->select(grid.vstModel().indexOfNode(node),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (!nodes.isEmpty())
        grid.selectionModel()->setCurrentIndex(grid.vstModel().indexOfNode(nodes.first()),
                                               QItemSelectionModel::NoUpdate);
}

// Answers the input-value dialog with a text, noting its prompt and the value it offered.
struct InputAnswer
{
    QString prompt;
    QString offered;

    ModalScript::Step answer(const QString &text, int result = QDialog::Accepted)
    {
        return [this, text, result](QDialog &dialog) {
            auto &input = dynamic_cast<ListForms::TInputValueForm &>(dialog);
            prompt = input.lValue()->text();
            offered = input.eValue()->text();
            if (!text.isNull())
                input.eValue()->setText(text);
            return result;
        };
    }
};
