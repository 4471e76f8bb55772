#pragma once

#include "ChoiceMenu.h"
#include "ListQuery.h"
#include "QviAppFilter.h"

#include <QVariantList>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace Core {
struct FormRequest;
class TMainForm;
} // namespace Core

namespace ListForms {

class TFindFrame;
class VSTGrid;

// A list of the console: a grid over one query on the main connection, its text, parameters
// and columns from the catalogue, docked in a tab of the main window. Plain lists are this form
// itself; the others derive from it, add actions to pmGrid and the "Действия" menu, colour rows
// through the grid model, and override actRefreshExecute, VSTNodeDblClick or FormClose (calling
// the base one).
//
// Every list's opener follows one pattern: activate the tab of the same caption and stop, or
// create the form, do the list's own preparation (its own settings, parameter pairs), call
// Init, and on success do what needs the opened query.
class TBaseForm : public QWidget
{
    Q_OBJECT

public:
    explicit TBaseForm(QWidget *parent = nullptr);
    ~TBaseForm() override;

    // Sets the list up from the catalogue, binds the pairs ("name", value, "name", value ...)
    // to the query's parameters (a parameter the pairs do not name is NULL), restores the
    // column settings of the form key, loads the rows and docks the form in a new tab. Any
    // failure is shown, the form deletes itself and the answer is false.
    bool Init(int formId, const QString &caption, const QVariantList &pairs,
              const QString &formKey);

    // The opener of lists without behaviour of their own; nullptr when the list's tab was
    // already open (and is now active) or the list failed to open.
    static TBaseForm *Open(int formId, const QString &caption, const QString &formKey,
                           const QVariantList &pairs = {});

    int FormId() const { return m_formId; }
    QString FormKey() const { return m_formKey; }
    const QVariantList &Pairs() const { return m_pairs; }
    TQviAppFilter &Filter() { return *m_filter; }

    VSTGrid *VST() const { return m_vst; }
    ListQuery &Query() { return m_query; }
    TFindFrame *FindFrame() const { return m_findFrame; }
    QLabel *lRowCount() const { return m_rowCount; }
    QLabel *lUpdateTime() const { return m_updateTime; }
    QLabel *lFilter() const { return m_filterLabel; }
    QToolButton *ActionsButton() const { return m_actionsButton; }
    QToolButton *ViewButton() const { return m_viewButton; }
    // The "Действия" and "Вид" menus and the grid's context menu.
    QMenu *pmActions() const { return m_actionsMenu; }
    QMenu *pmView() const { return m_viewMenu; }
    QMenu *pmGrid() const { return m_gridMenu; }

    QAction *actRefresh() const { return m_actRefresh; }
    QAction *actAutoFitColumns() const { return m_actAutoFit; }
    QAction *actPrint() const { return m_actPrint; }
    QAction *actExport() const { return m_actExport; }
    QAction *actSelectAll() const { return m_actSelectAll; }
    QAction *actFilter() const { return m_actFilter; }

    bool WidthsChanged() const { return m_widthsChanged; }

    // Reloads the rows; the row at the focused row's index keeps the focus. False when the
    // query failed (its error has been shown; the list stays open).
    virtual bool actRefreshExecute();
    void actAutoFitColumnsExecute();
    void actSelectAllExecute();
    void actPrintExecute();
    void actExportExecute();
    void actFilterExecute();

    // Adds a radio menu to "Вид" whose checked item's pattern is bound to the query's parameter.
    // Init checks the item stored under the form key before the first load, a click refreshes
    // the list with the new pattern, and closing the list stores the checked item.
    TChoiceMenu *AddChoiceMenu(const QString &title, std::span<const TChoice> choices,
                               int defaultIndex, const QString &settingName,
                               const QString &paramName);
    // Checks an item of a choice menu and refreshes with its pattern, as a click on it does.
    void SelectChoice(TChoiceMenu *menu, int index);
    // Puts a label of the list's own ("Сеансов: 12") first in the status line.
    void InsertStatusLabel(QLabel *label);

    // Enabling rules for actions on rows: at least one row selected, exactly one selected.
    void ActionUpdate1(QAction *action);
    void ActionUpdate2(QAction *action);
    // Takes the action out of both rules and enables it for good.
    void ActionAlwaysEnabled(QAction *action);
    // Brings every action under a rule in line with the selection.
    void UpdateActions();

protected:
    // Saves the column settings under the form key; derived lists save their own entries
    // first and then call this one.
    virtual void FormClose();
    // A double click on a row; the base list does nothing.
    virtual void VSTNodeDblClick(int node);

    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createLayout();
    void loadConfiguredColumns();
    void bindPairs();
    bool fillGrid();
    void VSTUpdating();
    void VSTAfterColumnWidthTracking(int column);
    void showGridMenu(const QPoint &position);

    VSTGrid *m_vst;
    ListQuery m_query;
    TFindFrame *m_findFrame;
    QLabel *m_rowCount = nullptr;
    QLabel *m_updateTime = nullptr;
    QLabel *m_filterLabel = nullptr;
    QToolButton *m_actionsButton = nullptr;
    QToolButton *m_viewButton = nullptr;
    QMenu *m_actionsMenu;
    QMenu *m_viewMenu;
    QMenu *m_gridMenu;

    QAction *m_actRefresh = nullptr;
    QAction *m_actAutoFit = nullptr;
    QAction *m_actPrint = nullptr;
    QAction *m_actExport = nullptr;
    QAction *m_actSelectAll = nullptr;
    QAction *m_actFilter = nullptr;
    QList<QAction *> m_update1Actions;
    QList<QAction *> m_update2Actions;
    QList<TChoiceMenu *> m_choices;

    int m_formId = 0;
    QVariantList m_pairs;
    QString m_formKey;
    std::unique_ptr<TQviAppFilter> m_filter;
    bool m_widthsChanged = false;
    bool m_closed = false;
};

// Installs the main window's openers of the plain lists: outstanding alerts, alert history
// and undo statistics.
void RegisterPlainLists(Core::TMainForm &mainForm);

} // namespace ListForms
