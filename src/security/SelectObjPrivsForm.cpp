/*
 * Runs a modal picker of object privileges as a chain. Choosing a type lists its owners, an owner
 * lists its objects, and an object lists its columns, each list read from the dictionary. Each
 * step clears what follows it and resets the privilege boxes. The boxes are enabled from a
 * per-type rule table, widened when the server version number passes a threshold, or narrowed to
 * three when a column is chosen. m_filling holds off the chain's handlers while code fills a
 * combo. Select is enabled only when a type, owner and object are chosen and at least one box is
 * checked.
 */
#include "SelectObjPrivsForm.h"

#include "core/MainDM.h"
#include "core/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace Security {

namespace {

// Box captions are these texts and Box() finds a box by its caption, so every name used in
// typeRules must be spelled exactly as here; the fifteen names fill a grid of five rows and three
// columns.
const char *const privilegeNames[] = {"ALTER",         "DELETE", "EXECUTE",    "DEBUG",
                                      "FLASHBACK",     "INDEX",  "INSERT",     "ON COMMIT REFRESH",
                                      "QUERY REWRITE", "READ",   "REFERENCES", "SELECT",
                                      "UNDER",         "UPDATE", "WRITE"};

// Entries of the type combo; each one has a rule in typeRules under this same name, including
// MVIEW rather than the dictionary's name.
const char *const typeNames[] = {"DIRECTORY", "FUNCTION", "INDEXTYPE", "LIBRARY",
                                 "MVIEW",     "OPERATOR", "PACKAGE",   "PROCEDURE",
                                 "SEQUENCE",  "TABLE",    "TYPE",      "VIEW"};

// The privileges a type enables: those in always are enabled on any server, those in newer only
// when ServerVersion passes the check in privilegeRule.
struct TypeRule
{
    const char *type;
    QStringList always;
    QStringList newer; // servers after release 8.0
};

const QVector<TypeRule> &typeRules()
{
    static const QVector<TypeRule> rules = {
        {"DIRECTORY", {"READ"}, {"WRITE"}},
        {"FUNCTION", {"EXECUTE"}, {"DEBUG"}},
        {"PACKAGE", {"EXECUTE"}, {"DEBUG"}},
        {"PROCEDURE", {"EXECUTE"}, {"DEBUG"}},
        {"INDEXTYPE", {"EXECUTE"}, {}},
        {"LIBRARY", {"EXECUTE"}, {}},
        {"OPERATOR", {"EXECUTE"}, {}},
        {"MVIEW", {"DELETE", "INSERT", "SELECT", "UPDATE"}, {"FLASHBACK"}},
        {"SEQUENCE", {"ALTER", "SELECT"}, {}},
        {"TABLE",
         {"ALTER", "DELETE", "INDEX", "INSERT", "REFERENCES", "SELECT", "UPDATE"},
         {"DEBUG", "FLASHBACK", "ON COMMIT REFRESH", "QUERY REWRITE"}},
        {"TYPE", {"EXECUTE"}, {"DEBUG", "UNDER"}},
        {"VIEW",
         {"DELETE", "INSERT", "REFERENCES", "SELECT", "UPDATE"},
         {"DEBUG", "FLASHBACK", "UNDER"}},
    };
    return rules;
}

// The list says MVIEW; the dictionary says MATERIALIZED VIEW.
QString dictionaryType(const QString &listType)
{
    return listType == QLatin1String("MVIEW") ? QStringLiteral("MATERIALIZED VIEW") : listType;
}

} // namespace

TSelectObjPrivsForm::TSelectObjPrivsForm(QWidget *parent)
    : QDialog(parent)
    , m_type(new QComboBox(this))
    , m_owner(new QComboBox(this))
    , m_object(new QComboBox(this))
    , m_column(new QComboBox(this))
    , m_select(new QPushButton(QStringLiteral("Выбрать"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setWindowTitle(QStringLiteral("Выбор: Объектные привилегии"));
    for (const char *type : typeNames)
        m_type->addItem(QLatin1String(type));
    // This runs before the handlers are connected, so no type is chosen and nothing is queried
    // until the user picks one.
    m_type->setCurrentIndex(-1);
    // Columns take part only for TABLE and VIEW; typeChosen enables the combo for those two.
    m_column->setEnabled(false);

    auto *lists = new QFormLayout;
    lists->addRow(QStringLiteral("Тип объекта:"), m_type);
    lists->addRow(QStringLiteral("Владелец:"), m_owner);
    lists->addRow(QStringLiteral("Объект:"), m_object);
    lists->addRow(QStringLiteral("Столбец:"), m_column);

    auto *group = new QGroupBox(QStringLiteral("Привилегии"), this);
    auto *boxes = new QGridLayout(group);
    int i = 0;
    for (const char *name : privilegeNames) {
        auto *box = new QCheckBox(QLatin1String(name), group);
        box->setEnabled(false);
        // setChecked does not emit clicked, so the rule steps' own unchecking does not reach
        // selectRule through this connection; those steps call selectRule themselves.
        connect(box, &QCheckBox::clicked, this, &TSelectObjPrivsForm::selectRule);
        // Boxes run down columns of five: the eighth name, ON COMMIT REFRESH with i = 7, lands in
        // row 2 of column 1.
        boxes->addWidget(box, i % 5, i / 5);
        m_boxes.append(box);
        ++i;
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_select);
    buttons->addWidget(m_cancel);
    m_select->setDefault(true);
    m_select->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    // Wraps a step so that a combo change made while m_filling is set reaches no step.
    const auto chosen = [this](void (TSelectObjPrivsForm::*step)()) {
        return [this, step] {
            if (!m_filling)
                (this->*step)();
        };
    };
    connect(m_type, &QComboBox::currentIndexChanged, this,
            chosen(&TSelectObjPrivsForm::typeChosen));
    connect(m_owner, &QComboBox::currentIndexChanged, this,
            chosen(&TSelectObjPrivsForm::ownerChosen));
    connect(m_object, &QComboBox::currentIndexChanged, this,
            chosen(&TSelectObjPrivsForm::objectChosen));
    connect(m_column, &QComboBox::currentIndexChanged, this,
            chosen(&TSelectObjPrivsForm::columnChosen));
    connect(m_select, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QCheckBox *TSelectObjPrivsForm::Box(const QString &privilege) const
{
    for (QCheckBox *box : m_boxes) {
        if (box->text() == privilege)
            return box;
    }
    return nullptr;
}

QString TSelectObjPrivsForm::ObjectType() const
{
    return dictionaryType(m_type->currentText());
}

QStringList TSelectObjPrivsForm::CheckedPrivileges() const
{
    QStringList checked;
    for (QCheckBox *box : m_boxes) {
        if (box->isChecked())
            checked << box->text();
    }
    return checked;
}

void TSelectObjPrivsForm::fill(QComboBox *combo, const QString &sql, const QVariantList &values,
                               bool emptyFirst)
{
    QStringList items;
    // A query that returns nothing still ends with the combo cleared; only emptyFirst adds a row
    // then.
    Core::MainDM->SelectListParams(sql, values, items);
    items.sort();
    // Clearing and refilling change the index several times; with m_filling set, none of these
    // changes runs the next step, and the combo ends with nothing selected.
    m_filling = true;
    combo->clear();
    // The column combo gets a blank row at index 0 that stands for the whole object; columnChosen
    // counts only index 1 and up as a column.
    if (emptyFirst)
        combo->addItem(QString());
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    m_filling = false;
}

void TSelectObjPrivsForm::typeChosen()
{
    // The owner is kept across a type change when it also owns objects of the new type; otherwise
    // findText gives -1 and no owner is chosen.
    const QString owner = m_owner->currentText();
    fill(m_owner, QStringLiteral("SELECT DISTINCT owner FROM dba_objects WHERE object_type = :1"),
         {ObjectType()}, false);
    const QString type = m_type->currentText();
    const bool columns = type.compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 ||
                         type.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0;
    m_column->setEnabled(columns);
    if (!columns)
        m_column->clear();
    m_filling = true;
    m_owner->setCurrentIndex(m_owner->findText(owner));
    m_filling = false;
    // Called directly because the index change above was made under m_filling; it then refills the
    // objects for the kept owner, or leaves them empty.
    ownerChosen();
    // Runs after ownerChosen so that the boxes end up set by the new type's rule, all unchecked.
    privilegeRule();
}

void TSelectObjPrivsForm::ownerChosen()
{
    // Clearing under m_filling keeps objectChosen from reloading columns for an object that is
    // gone.
    m_filling = true;
    m_object->clear();
    m_filling = false;
    if (m_column->isEnabled()) {
        m_column->clear();
        // With the column index now -1, columnChosen falls back to the type rule.
        columnChosen();
    }
    // With no owner, the object list stays empty and Select stays disabled.
    if (m_owner->currentIndex() >= 0)
        fill(m_object,
             QStringLiteral(
                 "SELECT object_name FROM dba_objects WHERE owner = :1 AND object_type = :2"),
             {m_owner->currentText(), ObjectType()}, false);
    selectRule();
}

void TSelectObjPrivsForm::objectChosen()
{
    // The columns are reloaded even while the column combo is disabled; fill leaves its index at
    // -1, so columnChosen applies the type rule and every box ends unchecked.
    fill(m_column,
         QStringLiteral(
             "SELECT column_name FROM dba_tab_columns WHERE owner = :1 AND table_name = :2"),
         {m_owner->currentText(), m_object->currentText()}, true);
    columnChosen();
    selectRule();
}

void TSelectObjPrivsForm::columnChosen()
{
    // For example, when a TABLE column is picked, only REFERENCES, INSERT and UPDATE stay enabled
    // and every box is unchecked.
    if (m_column->currentIndex() > 0) {
        for (QCheckBox *box : std::as_const(m_boxes)) {
            box->setChecked(false);
            const QString name = box->text();
            box->setEnabled(name == QLatin1String("REFERENCES") ||
                            name == QLatin1String("INSERT") || name == QLatin1String("UPDATE"));
        }
    } else {
        privilegeRule();
    }
    selectRule();
}

void TSelectObjPrivsForm::privilegeRule()
{
    // Every box is unchecked and disabled first, so a type with no matching rule leaves them all
    // off.
    for (QCheckBox *box : std::as_const(m_boxes)) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    const QString type = m_type->currentText();
    for (const TypeRule &rule : typeRules()) {
        if (type != QLatin1String(rule.type))
            continue;
        QStringList enabled = rule.always;
        // For example, TABLE enables its seven always privileges, plus its four newer ones when
        // ServerVersion is above 800000000, eleven boxes in all.
        if (Core::MainDM->ServerVersion > 800000000)
            enabled += rule.newer;
        for (const QString &name : std::as_const(enabled))
            Box(name)->setEnabled(true);
    }
    selectRule();
}

void TSelectObjPrivsForm::selectRule()
{
    // Called after every step and every user click on a box, so the button always follows the
    // current choice.
    m_select->setEnabled(m_type->currentIndex() >= 0 && m_owner->currentIndex() >= 0 &&
                         m_object->currentIndex() >= 0 && !CheckedPrivileges().isEmpty());
}

bool SelectObjPrivs(QString &owner, QString &object, QString &objectType, QStringList &privileges,
                    QString &column)
{
    TSelectObjPrivsForm form;
    // A rejected dialog leaves every argument as it was.
    if (Core::execModal(form) != QDialog::Accepted)
        return false;
    owner = form.cmbOwner()->currentText();
    object = form.cmbObject()->currentText();
    objectType = form.ObjectType();
    // Empty when the column combo has no selection or shows its blank row; privileges come in box
    // order.
    column = form.cmbColumn()->currentText();
    privileges = form.CheckedPrivileges();
    return true;
}

} // namespace Security
