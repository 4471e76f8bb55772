#pragma once

#include "QviAppFilter.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace ListForms {

class ListQuery;

// The filter dialog of a list: a preset, and a value and an operator per filterable field.
// It shows the filter's last choice and, once confirmed, reads the choice back into it.
class TFilterForm : public QDialog
{
    Q_OBJECT

public:
    TFilterForm(const TFilterCatalog &catalog, TQviAppFilter &filter, QWidget *parent = nullptr);

    QComboBox *presetBox() const { return m_preset; }
    int fieldCount() const { return int(m_rows.size()); }
    // The value editor of the i-th filterable field: a QLineEdit, or a QDateEdit for dates.
    QWidget *editor(int i) const;
    QComboBox *operatorBox(int i) const { return m_rows.at(i).operatorBox; }
    QPushButton *btnOK() const { return m_btnOK; }
    QPushButton *btnCancel() const { return m_btnCancel; }
    QPushButton *btnClear() const { return m_btnClear; }

    // "Очистить": no preset, empty editors, first operators; the dialog stays open.
    void clearChoice();
    // Reads the confirmed choice into the filter: PreFilter, each bound item, Active.
    void readChoice();

    // A date editor's empty state: it shows nothing and means "no date".
    static bool hasDate(const QDateEdit *edit);
    static void clearDate(QDateEdit *edit);

private:
    struct FieldRow
    {
        int item; // index into the filter's Fields
        QLineEdit *text = nullptr;
        QDateEdit *date = nullptr;
        QComboBox *operatorBox = nullptr;
    };

    void addFieldRow(const TFilterFieldDef &def, QWidget *box, int row);

    TQviAppFilter &m_filter;
    QComboBox *m_preset;
    QVector<FieldRow> m_rows;
    QPushButton *m_btnOK;
    QPushButton *m_btnCancel;
    QPushButton *m_btnClear;
};

// The filter action of a list: the dialog, then the query rewritten for the new choice.
// True when confirmed and applied; an error on the way is shown and answered with false.
bool ExecFilterDialog(const TFilterCatalog &catalog, ListQuery &query, TQviAppFilter &filter,
                      QWidget *parent = nullptr);

} // namespace ListForms
