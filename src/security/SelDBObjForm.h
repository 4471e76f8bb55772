#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace Security {

// The database object picker: one object of the given kinds from a schema.
class TSelDBObjForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSelDBObjForm(QWidget *parent = nullptr);

    QComboBox *cmbSchema() const { return m_schema; }
    QComboBox *cmbType() const { return m_type; }
    QTreeWidget *lvObjects() const { return m_objects; }
    QLineEdit *eName() const { return m_name; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnMySchema() const { return m_mySchema; }
    QPushButton *btnSysSchema() const { return m_sysSchema; }

    // Types replace the list's when given; the schema and type are chosen as the picker rules say.
    void Prepare(const QString &schema, const QString &objectType, const QStringList &types);
    void LoadObjects();
    void actOkExecute();
    // The chosen object: its name as the dictionary holds it, and its type.
    QString ChosenName() const { return m_chosenName; }
    QString ChosenType() const { return m_chosenType; }

private:
    void selectSchema(const QString &schema);

    QComboBox *m_schema;
    QComboBox *m_type;
    QTreeWidget *m_objects;
    QLineEdit *m_name;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_mySchema;
    QPushButton *m_sysSchema;
    QString m_chosenName;
    QString m_chosenType;
    bool m_preparing = false;
};

// True when an object was chosen; schema, name and object type are then the choice.
bool SelectDBObject(QString &schema, QString &name, QString &objectType,
                    const QStringList &objectTypes = {});

} // namespace Security
