#pragma once

#include <QDialog>
#include <QVector>

class QComboBox;
class QLabel;
class QPushButton;

namespace Audit {

// The audit options of one object: its type, owner and name (chosen for a new object, fixed for
// one of the list) and, for each object option, the level of auditing of successful and failed
// actions. Only the options that apply to the object's type can be set.
class TAudObjOptsForm : public QDialog
{
    Q_OBJECT

public:
    // Empty texts leave the choice open; entries are "WORD=success/failure".
    TAudObjOptsForm(const QString &owner, const QString &object, const QString &type,
                    const QStringList &entries, QWidget *parent = nullptr);

    // Runs the dialog; on "Установить" the arguments take the chosen object and one entry per
    // option, in the order of the list's columns.
    static bool Execute(QString &owner, QString &object, QString &type, QStringList &entries);

    QComboBox *cmbType() const { return m_type; }
    QComboBox *cmbOwner() const { return m_owner; }
    QComboBox *cmbObject() const { return m_object; }
    QComboBox *SuccessBox(const QString &word) const;
    QComboBox *FailureBox(const QString &word) const;
    QPushButton *btnOk() const { return m_ok; }

    QString Owner() const;
    QString Object() const;
    QString Type() const;
    QStringList Entries() const;

private:
    struct Row
    {
        QString word;
        QLabel *label;
        QComboBox *success;
        QComboBox *failure;
    };

    void typeChosen();
    void ownerChosen();
    void applyEnabling();
    void updateOk();
    const Row *row(const QString &word) const;

    QComboBox *m_type;
    QComboBox *m_owner;
    QComboBox *m_object;
    QPushButton *m_ok;
    QVector<Row> m_rows;
};

} // namespace Audit
