/*
 * Runs a modal picker for one database object. Prepare fills the type and schema combos with
 * reloads held off, then lists the objects of the chosen schema and type from dba_objects once. A
 * change to either combo, or a press of the my-schema or SYS button, reloads the list, and each
 * reload also clears the name field. Clicking a row copies its name into the field; OK looks that
 * text up in the list and, on a match, keeps the row's name and type and accepts. SelectDBObject
 * wraps this and hands back schema, name and type.
 */
#include "SelDBObjForm.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/Modal.h"
#include "listforms/VSTUtils.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Security {

TSelDBObjForm::TSelDBObjForm(QWidget *parent)
    : QDialog(parent)
    , m_schema(new QComboBox(this))
    , m_type(new QComboBox(this))
    , m_objects(new QTreeWidget(this))
    , m_name(new QLineEdit(this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_mySchema(new QPushButton(QStringLiteral("Моя схема"), this))
    , m_sysSchema(new QPushButton(QStringLiteral("Cхема SYS"), this))
{
    setWindowTitle(QStringLiteral("Выбрать объект:"));
    setMinimumSize(505, 349);
    setSizeGripEnabled(true);
    m_objects->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Тип"),
                                QStringLiteral("Создан"), QStringLiteral("Изменён"),
                                QStringLiteral("Статус")});
    m_objects->setRootIsDecorated(false);
    m_objects->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_objects->setSortingEnabled(true);
    m_objects->sortByColumn(0, Qt::AscendingOrder);
    m_type->addItems({QStringLiteral("CONTEXT"), QStringLiteral("DIRECTORY"),
                      QStringLiteral("FUNCTION"), QStringLiteral("LIBRARY"),
                      QStringLiteral("MVIEW"), QStringLiteral("PACKAGE"),
                      QStringLiteral("PROCEDURE"), QStringLiteral("SEQUENCE"),
                      QStringLiteral("TABLE"), QStringLiteral("TYPE"), QStringLiteral("VIEW")});

    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Схема:"), m_schema);
    auto *bottom = new QFormLayout;
    bottom->addRow(QStringLiteral("Имя объекта:"), m_name);
    bottom->addRow(QStringLiteral("Тип объекта:"), m_type);
    auto *main = new QVBoxLayout;
    main->addLayout(top);
    main->addWidget(m_objects, 1);
    main->addLayout(bottom);
    auto *side = new QVBoxLayout;
    side->addWidget(m_mySchema);
    side->addWidget(m_sysSchema);
    side->addStretch(1);
    side->addWidget(m_ok);
    side->addWidget(m_cancel);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(main, 1);
    layout->addLayout(side);
    m_ok->setDefault(true);

    // Prepare clears and refills both combos, and each of those steps emits currentIndexChanged;
    // m_preparing keeps them from querying dba_objects while the combos are half filled, and
    // Prepare loads once at its end instead.
    connect(m_schema, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_preparing)
            LoadObjects();
    });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_preparing)
            LoadObjects();
    });
    // Does nothing when that schema is not among the listed owners.
    connect(m_mySchema, &QPushButton::clicked, this,
            [this] { selectSchema(Core::MainDM->GetUserName()); });
    connect(m_sysSchema, &QPushButton::clicked, this,
            [this] { selectSchema(QStringLiteral("SYS")); });
    connect(m_objects, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { m_name->setText(item->text(0)); });
    // A double-click on a row with an empty name fills the field but does not confirm.
    connect(m_objects, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        m_name->setText(item->text(0));
        if (!item->text(0).isEmpty())
            actOkExecute();
    });
    connect(m_ok, &QPushButton::clicked, this, &TSelDBObjForm::actOkExecute);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSelDBObjForm::Prepare(const QString &schema, const QString &objectType,
                            const QStringList &types)
{
    m_preparing = true;
    // With no types given, the constructor's fixed list stays; given types are sorted, so index 0
    // is the alphabetically first.
    if (!types.isEmpty()) {
        m_type->clear();
        QStringList sorted = types;
        sorted.sort();
        m_type->addItems(sorted);
    }
    const int type = m_type->findText(objectType);
    // An object type not in the list falls back to the first entry; with the fixed list, an
    // unknown type selects CONTEXT.
    m_type->setCurrentIndex(type >= 0 ? type : 0);
    QStringList owners;
    Core::MainDM->SelectList(QStringLiteral("SELECT DISTINCT owner FROM dba_objects"), owners);
    const QString own = Core::MainDM->GetUserName();
    // The current user may own no objects and so be missing from dba_objects; adding it keeps it
    // selectable and keeps the fallback below pointing at a real entry.
    if (!owners.contains(own))
        owners << own;
    owners.sort();
    m_schema->clear();
    m_schema->addItems(owners);
    // A requested schema that owns nothing falls back to the current user.
    m_schema->setCurrentIndex(m_schema->findText(owners.contains(schema) ? schema : own));
    m_preparing = false;
    LoadObjects();
}

void TSelDBObjForm::selectSchema(const QString &schema)
{
    const int index = m_schema->findText(schema);
    if (index < 0)
        return;
    // Setting the index that is already current emits no change signal, so the list is reloaded
    // directly; pressing the button of the schema on show therefore refreshes it.
    if (index == m_schema->currentIndex())
        LoadObjects();
    else
        m_schema->setCurrentIndex(index);
}

void TSelDBObjForm::LoadObjects()
{
    m_objects->clear();
    m_name->clear();
    // The combo shows MVIEW, while the dictionary's object_type holds MATERIALIZED VIEW.
    const QString type = m_type->currentText() == QLatin1String("MVIEW")
                             ? QStringLiteral("MATERIALIZED VIEW")
                             : m_type->currentText();
    Oracle::ResultSet rows;
    try {
        // Names starting with BIN$ are left out, since the recycle bin names dropped objects that
        // way.
        rows = Core::MainDM->ucMain()->query(
            QStringLiteral("SELECT object_name, object_type, created, last_ddl_time, status "
                           "  FROM dba_objects "
                           " WHERE owner like :1 AND object_type = :2"
                           " AND object_name NOT LIKE 'BIN$%'"),
            Oracle::positional({m_schema->currentText(), type}));
    } catch (const Oracle::OracleError &error) {
        // After the error message the list stays empty and the name field stays cleared.
        Core::ShowError(error.text());
        return;
    }
    for (const auto &row : rows.rows) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << ListForms::VSTValueText(value);
        new QTreeWidgetItem(m_objects, cells);
    }
    for (int i = 0; i < m_objects->columnCount(); ++i)
        m_objects->resizeColumnToContents(i);
}

void TSelDBObjForm::actOkExecute()
{
    // An empty field leaves the dialog open with nothing chosen.
    const QString typed = m_name->text();
    if (typed.isEmpty())
        return;
    // A name picked from the list is exact; a typed one is taken as the server folds it.
    QList<QTreeWidgetItem *> found = m_objects->findItems(typed, Qt::MatchExactly, 0);
    // For example, typed "emp" misses the exact search when the list holds EMP, and the
    // upper-cased retry finds it.
    if (found.isEmpty())
        found = m_objects->findItems(typed.toUpper(), Qt::MatchExactly, 0);
    if (found.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Выбор объекта"),
                        QStringLiteral("Объект не существует"), QMessageBox::Ok, this);
        Core::execModal(box);
        return;
    }
    m_objects->setCurrentItem(found.first());
    // The name and type come from the found row, so the result carries the dictionary's spelling,
    // not the typed one.
    m_chosenName = found.first()->text(0);
    m_chosenType = found.first()->text(1);
    accept();
}

bool SelectDBObject(QString &schema, QString &name, QString &objectType,
                    const QStringList &objectTypes)
{
    TSelDBObjForm form;
    form.Prepare(schema, objectType, objectTypes);
    // On cancel or close, the caller's arguments are left as they were.
    if (Core::execModal(form) != QDialog::Accepted)
        return false;
    // The schema handed back is the combo's current one, which may differ from the one passed in.
    schema = form.cmbSchema()->currentText();
    name = form.ChosenName();
    objectType = form.ChosenType();
    return true;
}

} // namespace Security
