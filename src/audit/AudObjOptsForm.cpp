/*
 * A modal dialog for choosing an object (type, owner, name) and setting, for each audit option, a
 * level on success and on failure. Choosing a type reloads owners from dba_objects, choosing an
 * owner reloads object names, and the type also decides which option rows are enabled. Values
 * given to the constructor preset and lock the matching boxes, and the entries preset the levels.
 * Execute writes the choices back into its arguments only when the dialog is accepted. The OK
 * button stays disabled while no object is chosen.
 */
#include "AudObjOptsForm.h"

#include "AuditSql.h"

#include "core/DialogButtons.h"
#include "core/MainDM.h"
#include "core/Modal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Audit {

namespace {

const char *const objectTypes[] = {"DIRECTORY", "FUNCTION", "LIBRARY", "MVIEW", "PACKAGE",
                                   "PROCEDURE", "SEQUENCE", "TABLE",   "TYPE",  "VIEW"};

// The options each type of object can be audited for.
struct TypeOptions
{
    // Space-separated type names that share one option list, e.g. "FUNCTION PACKAGE PROCEDURE".
    const char *types;
    const char *options;
};
// A type with no entry here, such as an empty choice, gets an empty list, and then every option
// row is disabled.
const TypeOptions typeOptions[] = {
    {"DIRECTORY", "AUDIT GRANT READ"},
    {"FUNCTION PACKAGE PROCEDURE", "AUDIT EXECUTE GRANT"},
    {"LIBRARY", "EXECUTE GRANT"},
    {"MVIEW", "ALTER AUDIT COMMENT DELETE INDEX INSERT LOCK SELECT UPDATE"},
    {"SEQUENCE", "ALTER AUDIT GRANT SELECT"},
    {"TABLE", "ALTER AUDIT COMMENT DELETE FLASHBACK GRANT INDEX INSERT LOCK RENAME SELECT UPDATE"},
    {"TYPE", "ALTER AUDIT GRANT"},
    {"VIEW", "AUDIT COMMENT DELETE FLASHBACK GRANT INSERT LOCK RENAME SELECT UPDATE"},
};

// Each types string is split on spaces and matched whole, so "PACKAGE" finds the second entry and
// gives {"AUDIT", "EXECUTE", "GRANT"}.
QStringList enabledOptions(const QString &type)
{
    for (const TypeOptions &t : typeOptions) {
        if (QString::fromLatin1(t.types).split(QLatin1Char(' ')).contains(type))
            return QString::fromLatin1(t.options).split(QLatin1Char(' '));
    }
    return {};
}

QComboBox *levelBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    // Index 0 is the empty choice. Levels move between these boxes and the entries as indices: the
    // constructor sets them from OptionFromEntry and Entries reads them back with currentIndex.
    box->addItems({QString(), QStringLiteral("Доступ"), QStringLiteral("Сеанс")});
    return box;
}

// Sets a combo box to the text, adding it when the list lacks it; read-only when given.
void presetChoice(QComboBox *box, const QString &text)
{
    // Empty text leaves the box editable and unchanged. Adding the text when it is missing lets a
    // preset owner or object show even if the freshly loaded list lacks it.
    if (text.isEmpty())
        return;
    if (box->findText(text) < 0)
        box->addItem(text);
    box->setCurrentIndex(box->findText(text));
    box->setEnabled(false);
}

// The previous choice is kept when the new list still has it; otherwise the index becomes -1.
// Signals are blocked so that refilling does not start the next reload, which callers chain
// themselves.
void reloadList(QComboBox *box, const QString &sql, const QVariantList &values)
{
    const QString previous = box->currentText();
    QStringList items;
    Core::MainDM->SelectListParams(sql, values, items);
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(box->findText(previous));
}

} // namespace

// The order matters: the type is preset before typeChosen loads its owners, and the owner before
// ownerChosen loads its objects, so each preset lands in a list that is already loaded. Signals
// are connected only at the end, so presetting starts no extra reloads.
TAudObjOptsForm::TAudObjOptsForm(const QString &owner, const QString &object, const QString &type,
                                 const QStringList &entries, QWidget *parent)
    : QDialog(parent)
    , m_type(new QComboBox(this))
    , m_owner(new QComboBox(this))
    , m_object(new QComboBox(this))
{
    setWindowTitle(object.isEmpty() ? QStringLiteral("Новые опции аудита объекта")
                                    : QStringLiteral("Опции аудита объекта"));
    for (const char *t : objectTypes)
        m_type->addItem(QLatin1String(t));
    m_type->setCurrentIndex(-1);
    m_owner->setMinimumWidth(200);
    m_object->setMinimumWidth(200);

    auto *layout = new QVBoxLayout(this);
    auto *head = new QFormLayout;
    head->addRow(QStringLiteral("Тип объекта:"), m_type);
    head->addRow(QStringLiteral("Владелец:"), m_owner);
    head->addRow(QStringLiteral("Объект:"), m_object);
    layout->addLayout(head);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Опция"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Успех"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Отказ"), this), 0, 2);
    // With no data module the version passed is 0, and HasFlashback decides what that means.
    const bool flashback = HasFlashback(Core::MainDM ? Core::MainDM->ServerVersion : 0);
    int line = 1;
    for (const OptionColumn &column : ObjectOptionColumns()) {
        Row r{QLatin1String(column.word), nullptr, levelBox(this), levelBox(this)};
        r.label = new QLabel(r.word + QLatin1Char(':'), this);
        grid->addWidget(r.label, line, 0);
        grid->addWidget(r.success, line, 1);
        grid->addWidget(r.failure, line, 2);
        ++line;
        // Before release 10 there is no FLASHBACK to audit.
        if (r.word == QLatin1String("FLASHBACK") && !flashback) {
            r.success->setVisible(false);
            r.failure->setVisible(false);
        }
        m_rows << r;
    }
    layout->addLayout(grid);
    const Core::DialogButtons buttons =
        Core::CreateDialogButtons(this, QStringLiteral("Установить"));
    m_ok = buttons.accept;
    layout->addWidget(buttons.box);

    presetChoice(m_type, DialogObjectType(type));
    if (!type.isEmpty() && !owner.isEmpty())
        typeChosen();
    presetChoice(m_owner, owner);
    if (!owner.isEmpty() && !object.isEmpty())
        ownerChosen();
    presetChoice(m_object, object);
    for (const QString &entry : entries) {
        const ObjectOption option = OptionFromEntry(entry);
        // row returns nullptr for an option word that has no row, so entries naming such options
        // are dropped.
        if (const Row *r = row(option.word)) {
            r->success->setCurrentIndex(option.success);
            r->failure->setCurrentIndex(option.failure);
        }
    }
    applyEnabling();
    connect(m_type, &QComboBox::currentIndexChanged, this, &TAudObjOptsForm::typeChosen);
    connect(m_owner, &QComboBox::currentIndexChanged, this, &TAudObjOptsForm::ownerChosen);
    connect(m_object, &QComboBox::currentIndexChanged, this, &TAudObjOptsForm::updateOk);
    updateOk();
}

// The four arguments are both input and output. They keep their values when the dialog is
// cancelled.
bool TAudObjOptsForm::Execute(QString &owner, QString &object, QString &type,
                              QStringList &entries)
{
    TAudObjOptsForm dialog(owner, object, type, entries);
    if (Core::execModal(dialog) != QDialog::Accepted)
        return false;
    owner = dialog.Owner();
    object = dialog.Object();
    type = dialog.Type();
    entries = dialog.Entries();
    return true;
}

// A linear search by option word. The pointer stays valid only while m_rows is left unchanged.
const TAudObjOptsForm::Row *TAudObjOptsForm::row(const QString &word) const
{
    for (const Row &r : m_rows) {
        if (r.word == word)
            return &r;
    }
    return nullptr;
}

QComboBox *TAudObjOptsForm::SuccessBox(const QString &word) const
{
    const Row *r = row(word);
    return r ? r->success : nullptr;
}

QComboBox *TAudObjOptsForm::FailureBox(const QString &word) const
{
    const Row *r = row(word);
    return r ? r->failure : nullptr;
}

QString TAudObjOptsForm::Owner() const
{
    return m_owner->currentText();
}

QString TAudObjOptsForm::Object() const
{
    return m_object->currentText();
}

// Returned in the dictionary form from DictionaryObjectType, not as the box shows it.
QString TAudObjOptsForm::Type() const
{
    return DictionaryObjectType(m_type->currentText());
}

QStringList TAudObjOptsForm::Entries() const
{
    // Every row gives an entry, disabled ones and level 0 included, except FLASHBACK on a server
    // without it.
    const bool flashback = HasFlashback(Core::MainDM ? Core::MainDM->ServerVersion : 0);
    QStringList entries;
    for (const Row &r : m_rows) {
        if (r.word == QLatin1String("FLASHBACK") && !flashback)
            continue;
        // Disabled rows keep what they were opened with, so they change nothing.
        entries << OptionEntry({r.word, r.success->currentIndex(), r.failure->currentIndex()});
    }
    return entries;
}

void TAudObjOptsForm::typeChosen()
{
    // Owners come only from dba_objects rows of the chosen type. The objects are then reloaded for
    // whichever owner the reload left selected.
    reloadList(m_owner,
               QStringLiteral("SELECT DISTINCT owner FROM dba_objects WHERE object_type = :1"),
               {DictionaryObjectType(m_type->currentText())});
    ownerChosen();
    applyEnabling();
}

void TAudObjOptsForm::ownerChosen()
{
    reloadList(m_object,
               QStringLiteral("SELECT object_name FROM dba_objects WHERE owner = :1 AND "
                              "object_type = :2"),
               {m_owner->currentText(), DictionaryObjectType(m_type->currentText())});
    updateOk();
}

void TAudObjOptsForm::applyEnabling()
{
    // The displayed type text is matched against typeOptions, so both use the same spelling, e.g.
    // "MVIEW".
    const QStringList enabled = enabledOptions(m_type->currentText());
    for (const Row &r : std::as_const(m_rows)) {
        const bool on = enabled.contains(r.word);
        r.success->setEnabled(on);
        r.failure->setEnabled(on);
    }
}

void TAudObjOptsForm::updateOk()
{
    // An empty object text, e.g. after reloadList left no choice, keeps the dialog from being
    // accepted.
    m_ok->setEnabled(!m_object->currentText().isEmpty());
}

} // namespace Audit
