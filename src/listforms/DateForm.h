#pragma once

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTimeEdit;

namespace ListForms {

// Asks for a period: a start and an end date-time, with quick choices that end today.
class TDateForm : public QDialog
{
    Q_OBJECT

public:
    // The quick choices in the order of the drop-down list.
    enum QuickChoice { Today, SinceYesterday, CurrentWeek, CurrentMonth };

    explicit TDateForm(QWidget *parent = nullptr);

    QDateEdit *deFrom() const { return m_fromDate; }
    QTimeEdit *teFrom() const { return m_fromTime; }
    QDateEdit *deTo() const { return m_toDate; }
    QTimeEdit *teTo() const { return m_toTime; }
    QComboBox *cmbQuick() const { return m_quick; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

    // The date editor's day plus the time picker's time of day.
    QDateTime startDateTime() const;
    QDateTime endDateTime() const;

    // The start of a quick choice for the given day (the end is always that day, 23:59:59.999).
    static QDateTime QuickChoiceStart(QuickChoice choice, const QDate &today);

private:
    void applyQuickChoice(int index);

    QDateEdit *m_fromDate;
    QTimeEdit *m_fromTime;
    QDateEdit *m_toDate;
    QTimeEdit *m_toTime;
    QComboBox *m_quick;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// True when a period was chosen and confirmed; start and end are then set.
bool PickPeriod(QDateTime &start, QDateTime &end);

} // namespace ListForms
