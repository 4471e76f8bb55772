#pragma once

#include <QVariant>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QTreeWidget;

namespace Core {
class TMainForm;
}

namespace Audit {

// A row of the summary: a group (empty value) or one figure of it.
struct TAudData
{
    QString Name;
    QVariant Value;
};

// The audit set-up of the instance in one tab: the audit parameters, where the audit table is
// stored and how many records it holds; changes the parameters and empties the table.
class TAudForm : public QWidget
{
    Q_OBJECT

public:
    explicit TAudForm(QWidget *parent = nullptr);

    // Activates the tab "Управление аудитом", or opens it with an empty tree.
    static TAudForm *Open();

    QTreeWidget *vstAudit() const { return m_tree; }
    QLabel *lUpdateTime() const { return m_updateTime; }
    QAction *actRefresh() const { return m_actRefresh; }
    QAction *actInitParams() const { return m_actInitParams; }
    QAction *actTuncate() const { return m_actTruncate; }

    void actRefreshExecute();
    void actInitParamsExecute();
    void actTuncateExecute();

private:
    QTreeWidget *m_tree;
    QLabel *m_updateTime;
    QMenu *m_actionsMenu;
    QAction *m_actRefresh;
    QAction *m_actInitParams;
    QAction *m_actTruncate;
};

// Installs the openers of the main window's audit commands.
void RegisterAuditForms(Core::TMainForm &mainForm);

} // namespace Audit
