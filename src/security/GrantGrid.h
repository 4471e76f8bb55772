#pragma once

#include "GrantScript.h"

#include "listforms/ListQuery.h"

#include <QWidget>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

namespace ListForms {
class TFindFrame;
class VSTGrid;
} // namespace ListForms

namespace Security {

// A grant tab of a property dialog: a grid of grants whose rows carry their edit state, its
// toolbar (refresh, the "Действия" drop-down with the tab's menu, a search box, optionally the
// "Вид" drop-down with auto-fit) and the status line. Rows added in the dialog get State 1, rows
// marked for removal State 3 (kept out of sight for the script), changed rows State 2; the
// script builders turn the rows into statements.
//
// The owner builds the tab's menu in order: its add actions, its toggles, then FinishMenu adds
// "Выделить всё" and "Удалить". Every change emits edited().
class TGrantGrid : public QWidget
{
    Q_OBJECT

public:
    // When a menu item is enabled.
    using TEnabling = std::function<bool()>;

    explicit TGrantGrid(QWidget *parent = nullptr);

    ListForms::VSTGrid *VST() const { return m_grid; }
    ListForms::TFindFrame *FindFrame() const { return m_findFrame; }
    ListForms::ListQuery &Query() { return m_query; }
    QLabel *lRowCount() const { return m_rowCount; }
    QLabel *lUpdateTime() const { return m_updateTime; }
    QMenu *pmGrid() const { return m_menu; }
    QAction *actRefresh() const { return m_actRefresh; }
    QAction *actSelectAll() const { return m_actSelectAll; }
    QAction *actRemove() const { return m_actRemove; }
    QToolButton *ViewButton() const { return m_viewButton; }
    QAction *actAutoFit() const { return m_actAutoFit; }

    QAction *AddAddAction(const QString &caption, const std::function<void()> &handler);
    // "Включить ..." and "Выключить ..." setting the column of the selected rows to YES or NO;
    // without an enabling rule they need a selection.
    void AddToggles(const QString &column, const QString &onCaption, const QString &offCaption,
                    TEnabling enabling = {});
    // Ends the menu; "Выделить всё" is always enabled unless a rule is given.
    void FinishMenu(TEnabling selectAllEnabling = {});
    // Adds the "Вид" drop-down with "Автоширина столбцов по содержимому".
    void AddAutoFitOption(bool checked);

    // The number of columns that tell two grants apart (all the key columns come first).
    void SetKeyColumns(int count) { m_keyColumns = count; }

    // Adds a row unless the grid has it: a row marked for removal comes back as loaded (State 0),
    // a shown one stays as it is. A new row gets the values as current and loaded ones and
    // State 1. Answers whether the row was new.
    bool AddRow(const QVector<QVariant> &values);
    // After additions: sorts again, shows the last added row and focuses the grid.
    void ShowAdded(int node);
    // Deletes the selected rows added in the dialog and marks the others for removal; answers
    // the first cell of every removed row.
    QStringList RemoveSelected();
    // Sets the column of every selected row; a row whose value moves away from the loaded one
    // and that was not added in the dialog becomes changed (State 2), and stays so when set back.
    void SetSelected(const QString &column, const QString &value);

    // Reloads the rows from the query on the main connection; rows keep their loaded values.
    bool Load();
    // After the object was created by a script that failed part way: rows added in the dialog
    // that the server now holds take its values as loaded ones (State 0, or 2 where they still
    // differ), so that only what failed is sent again. Errors reach the caller.
    void AdoptServerRows();
    // Every row, those marked for removal too, in grid order.
    TGrantRows Rows() const;
    bool AnyRowChanged() const;
    int FindRow(const QVector<QVariant> &values) const;
    void UpdateActions();

signals:
    void edited();
    // The first cells of the rows RemoveSelected took away.
    void rowsRemoved(const QStringList &firstCells);
    // The refresh button: the dialog decides whether unapplied changes may go.
    void refreshRequested();

private:
    void gridUpdated();
    bool sameKey(int node, const QVector<QVariant> &values) const;

    ListForms::VSTGrid *m_grid;
    ListForms::TFindFrame *m_findFrame;
    ListForms::ListQuery m_query;
    QMenu *m_menu;
    QLabel *m_rowCount;
    QLabel *m_updateTime;
    QHBoxLayout *m_toolsLayout = nullptr;
    QToolButton *m_viewButton = nullptr;
    QAction *m_actRefresh;
    QAction *m_actSelectAll = nullptr;
    QAction *m_actRemove = nullptr;
    QAction *m_actAutoFit = nullptr;
    QList<QPair<QAction *, TEnabling>> m_rules;
    int m_keyColumns = 1;
};

} // namespace Security
