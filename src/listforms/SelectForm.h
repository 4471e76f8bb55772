#pragma once

#include "CatalogReads.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>

class QLabel;
class QPushButton;

namespace ListForms {

class TFindFrame;
class VSTGrid;

// What a pick dialog chooses. The numbered kinds choose several rows of their catalogue form and
// count them in the counter label; the others choose one row.
enum class TSelectKind { OneRow = 0, Roles = 1, SysPrivs = 2, Users = 3, ConsumerGroups = 4 };

// The catalogue form and the returned column of a numbered kind.
int SelectKindFormId(TSelectKind kind);
QString SelectKindColumn(TSelectKind kind);
// The counter label's text for count selected rows of the kind, worded after the count's last
// digits ("Выбрана 1 роль", "Выбрано 3 роли", "Выбрано 5 ролей"); 11 to 20 always take the last
// wording. Empty for OneRow.
QString SelectedCountText(TSelectKind kind, int count);

// The rows of the grid from a query on the Oracle connection: the text and the parameters (none
// when the list is empty), loaded by VSTFillFromQuery. False after a server error, shown.
bool FillGrid(const QString &sql, const TQueryParams &params, bool readOnly,
              TFindFrame *findFrame, VSTGrid &grid);

// The pick dialog: a catalogue-driven grid with a search box, the counter label and the buttons
// "Выбрать" and "Отмена". Double-clicking with a row selected confirms.
class TSelectForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSelectForm(TSelectKind kind, QWidget *parent = nullptr);

    TSelectKind kind() const { return m_kind; }
    VSTGrid *VST() const { return m_grid; }
    TFindFrame *FindFrame() const { return m_findFrame; }
    QLabel *lCount() const { return m_count; }
    QPushButton *btnSelect() const { return m_select; }
    QPushButton *btnCancel() const { return m_cancel; }

    // Sets up grid 1 of the catalogue form and loads its rows, sorted by the first column.
    // With values, the dataset's parameters take them in order (the rest keep their defaults).
    // False when the query failed (the error was shown).
    bool Load(int formId, const QVariantList *paramValues = nullptr);

    // The focused row when it is shown, else -1.
    int FocusedNode() const;
    // The column's value in the focused row; invalid when no row is focused.
    QVariant FocusedValue(const QString &column) const;
    // The column's value of every selected shown row, in tree order, as text.
    QStringList SelectedValues(const QString &column) const;

private:
    void fitWidthToColumns();
    void updateSelectButton();
    void updateCounter();

    TSelectKind m_kind;
    TFindFrame *m_findFrame;
    VSTGrid *m_grid;
    QLabel *m_count;
    QPushButton *m_select;
    QPushButton *m_cancel;
};

// One row of a catalogue form's grid 1, whose dataset parameters take the values in order. True
// when confirmed with a focused row; value is then that row's value of the column.
bool PickValue(int formId, const QVariantList &paramValues, const QString &column,
               QVariant &value);
// Several rows of a numbered kind. True when confirmed; the returned column of every selected
// row is appended to the list, in tree order.
bool PickRoles(QStringList &list);
bool PickSysPrivs(QStringList &list);
bool PickUsers(QStringList &list);
bool PickConsumerGroups(QStringList &list);
// One user, in a dialog with the caption; the user name, or empty when nothing was chosen.
QString PickUser(const QString &caption);

} // namespace ListForms
