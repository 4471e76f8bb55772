#pragma once

#include <QDialog>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace Security {

// The object privilege picker: one object, optionally one of its columns, and the privileges
// that fit the kind of object and the server's release.
class TSelectObjPrivsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSelectObjPrivsForm(QWidget *parent = nullptr);

    QComboBox *cmbType() const { return m_type; }
    QComboBox *cmbOwner() const { return m_owner; }
    QComboBox *cmbObject() const { return m_object; }
    QComboBox *cmbColumn() const { return m_column; }
    QPushButton *btnSelect() const { return m_select; }
    QPushButton *btnCancel() const { return m_cancel; }
    // The boxes in their order: ALTER, DELETE, EXECUTE, DEBUG, ...
    const QVector<QCheckBox *> &Boxes() const { return m_boxes; }
    QCheckBox *Box(const QString &privilege) const;

    // The type as the dictionary names it ("MATERIALIZED VIEW" for the list's MVIEW).
    QString ObjectType() const;
    QStringList CheckedPrivileges() const;

private:
    void typeChosen();
    void ownerChosen();
    void objectChosen();
    void columnChosen();
    void privilegeRule();
    void selectRule();
    void fill(QComboBox *combo, const QString &sql, const QVariantList &values, bool emptyFirst);

    QComboBox *m_type;
    QComboBox *m_owner;
    QComboBox *m_object;
    QComboBox *m_column;
    QVector<QCheckBox *> m_boxes;
    QPushButton *m_select;
    QPushButton *m_cancel;
    bool m_filling = false;
};

// True when "Выбрать" was pressed; the column is empty when none was chosen, the privileges are
// in box order.
bool SelectObjPrivs(QString &owner, QString &object, QString &objectType, QStringList &privileges,
                    QString &column);

} // namespace Security
