#pragma once

#include "listforms/ListQuery.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QTreeWidget;

namespace Storage {

// Whether an undo_management value means automatic undo; an empty value (not set) means the
// release's default: automatic from release 11, manual before.
bool UndoIsAuto(const QString &management);

// The undo settings, the undo tablespace's size and use, and its extents by state, in a tab.
class TUndoForm : public QWidget
{
    Q_OBJECT

public:
    explicit TUndoForm(QWidget *parent = nullptr);

    // Activates the tab "Отмена" or opens the overview; nullptr when no new form opened.
    static TUndoForm *Open();

    QTreeWidget *vstUndo() const { return m_tree; }
    QLabel *lUpdateTime() const { return m_updateTime; }
    QAction *actRefresh() const { return m_actRefresh; }
    QAction *actInitParams() const { return m_actInitParams; }

    void actRefreshExecute();
    void actInitParamsExecute();

private:
    QTreeWidget *m_tree;
    QLabel *m_updateTime;
    QMenu *m_actions;
    QAction *m_actRefresh;
    QAction *m_actInitParams;
    QString m_sizeSql;
    ListForms::ListQuery m_extents;
};

} // namespace Storage
