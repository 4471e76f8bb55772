#pragma once

#include "listforms/BaseForm.h"

#include <QDialog>
#include <QPushButton>
#include <QStringList>

#include <functional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QSpinBox;

namespace ListForms {
class VSTGrid;
}

namespace Storage {

// "TEMPFILE" for a temporary tablespace, "DATAFILE" for the others.
QString FileKeyword(const QString &contents);

// A size clause: the bytes in the largest unit in which they are whole ("5G", "1024M",
// "2000M"); a size of 1024 G and more stays in G ("2048G"), which every release reads.
QString SizeText(qint64 bytes);

// A file name as the statement writes it: in single quotes, quotes inside doubled.
QString FileLiteral(const QString &fileName);

// The object of a confirmation: "<what> <font color=red>name</font> " for one row, else the
// plural phrase.
QString ObjectPhrase(int selected, const QString &what, const QString &name, const QString &plural);

// The first row of a catalogue dataset run with its first parameter, by upper-case column
// name; false (the error shown) when it fails, an empty row when nothing came back.
bool ReadDataSetRow(int dataSetId, const QVariant &firstParam, QVariantHash &row);

// Fills a tablespace chooser with every tablespace, each keeping its kind (contents) as its
// item data; nothing is chosen yet. A server error is shown.
void FillTablespaceChooser(QComboBox *chooser);
// Shows the kind of the chosen tablespace; an undo tablespace's files get no autoextension
// choice. Answers the kind.
QString ShowChosenKind(const QComboBox *chooser, QComboBox *kind, QCheckBox *autoextend);

// A size in a number and a unit (bytes, K, M, G): in the largest unit in which it is whole, or
// divided while above 1024 and cut to its whole part; never beyond gigabytes.
void ShowSize(qint64 bytes, bool wholeUnit, QSpinBox *number, QComboBox *unit);

// Rows whose STATUS is OFFLINE in silver; in the usage column, the text red when the rule finds
// the row's USED_PERCENT critical (red wins over silver).
void SetUsageColouring(ListForms::VSTGrid &grid, int usageColumn,
                       const std::function<bool(double)> &critical);

// The lists of storage: the focused row's values and the values of the selected rows in grid
// order; the rules of actions that look at the focused row are re-evaluated when the focus
// or the selection moves.
class TStorListForm : public ListForms::TBaseForm
{
    Q_OBJECT

public:
    explicit TStorListForm(QWidget *parent = nullptr);

    QString FocusedValue(const QString &name) const;
    // Each selected row's values of the names, in the grid's order.
    QVector<QStringList> SelectedValues(const QStringList &names) const;
    // Refreshes, then focuses the first row whose value of the column matches and gives the
    // grid the focus.
    void RefreshAndLocate(int column, const std::function<bool(const QString &)> &matches);

    bool actRefreshExecute() override;

protected:
    virtual void UpdateRules() {}
};

// The buttons of the storage property dialogs: OK (or "Создать" in create mode), "Отмена",
// "Пременить" and "SQL", and the run of the dialog's script: a failing statement is counted
// and the run goes on; the dialog stays open on failures.
class TStorPropsDialog : public QDialog
{
    Q_OBJECT

public:
    TStorPropsDialog(bool createMode, QWidget *parent = nullptr);

    bool CreateMode() const { return m_createMode; }
    // Whether a non-empty script has been run while the dialog was open.
    bool Applied() const { return m_applied; }
    int Failures() const { return m_failures; }

    QPushButton *btnOK() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }
    QPushButton *btnApply() const { return m_apply; }
    QPushButton *btnSQL() const { return m_sql; }

    // The script from the loaded to the edited state (create mode: the creating script).
    virtual QStringList GenerateScript() = 0;

    void btnOKClick();
    void btnApplyClick();
    void btnSQLClick();

protected:
    // Puts the buttons under the dialog's content.
    void AddButtons(QBoxLayout *layout);
    // Runs the script; true when nothing failed.
    bool RunScript();
    // After a successful Apply: the pages loaded so far are read again.
    virtual void ReloadPages() {}
    // An edit by the administrator (not by loading) enables Apply and SQL.
    void Changed();
    bool m_loading = false;

private:
    bool m_createMode;
    bool m_applied = false;
    int m_failures = 0;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_apply;
    QPushButton *m_sql;
};

} // namespace Storage
