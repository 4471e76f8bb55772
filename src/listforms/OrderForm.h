#pragma once

#include <QDialog>
#include <QVariant>

class QPushButton;

namespace ListForms {

class VSTGrid;

// Lets the administrator reorder the rows of a catalogue form's list, which is read from the
// configuration database, and stores the new order there.
class TOrderForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOrderForm(QWidget *parent = nullptr);

    VSTGrid *VST() const { return m_grid; }
    QPushButton *btnUp() const { return m_up; }
    QPushButton *btnDown() const { return m_down; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

    // Sets up grid 1 of the catalogue form, its parameters taking the values in order, and loads
    // the rows sorted by the first column, which carries the current order.
    void Load(int formId, const QVariantList &paramValues);
    // Each moves the focused row one place; at the top or bottom nothing moves.
    void MoveUp();
    void MoveDown();
    // Writes every row's position (0 for the first) as the PIndex of the profile with its ID.
    void StoreOrder();

private:
    void moveFocused(int step);

    VSTGrid *m_grid;
    QPushButton *m_up;
    QPushButton *m_down;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// True when the administrator confirmed a new order, which is then stored; the caller refreshes
// what shows that order.
bool OrderItems(int formId, const QVariantList &paramValues);

} // namespace ListForms
