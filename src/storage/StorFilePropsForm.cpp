/*
 * A dialog for one data file or temp file, in two modes. In create mode NewFile fills the
 * tablespace chooser, every edit re-evaluates the OK and SQL buttons, and GenerateScript delegates
 * to AddFileScript. In properties mode Properties stores the file id, kind and given name, load
 * reads one dictionary row, fills the widgets and records their values as a baseline in
 * m_remembered, and GenerateScript emits only the statements for values that differ from that
 * baseline. m_loading is set while widgets are filled by code so the change handlers do nothing
 * then.
 */
#include "StorFilePropsForm.h"

#include "core/DialogForm.h"
#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/Modal.h"
#include "core/SqlQuote.h"
#include "listforms/CatalogReads.h"
#include "listforms/ListQuery.h"
#include "listforms/VSTUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>

namespace Storage {

namespace {

// Server version from which load reads the non-temporary file through a different data set.
constexpr qint32 Release10 = 1000000000;

} // namespace

// The first statement spans three lines: "ALTER TABLESPACE name", an indented ADD clause and the
// closing "/". sizeText is inserted as given, so the caller supplies number and unit letter.
QStringList AddFileScript(const QString &tablespace, const QString &kind, const QString &fileName,
                          const QString &sizeText, bool reuse, bool autoextend, bool offline)
{
    const QString keyword = FileKeyword(kind);
    QString add = QStringLiteral("  ADD ") + keyword + QLatin1Char(' ') + FileLiteral(fileName) +
                  QStringLiteral(" SIZE ") + sizeText;
    if (reuse)
        add += QStringLiteral(" REUSE");
    // An UNDO file gets no AUTOEXTEND clause at all; the autoextend argument is then ignored.
    if (kind != QLatin1String("UNDO"))
        add += QStringLiteral(" AUTOEXTEND ") +
               (autoextend ? QStringLiteral("ON") : QStringLiteral("OFF"));
    QStringList script = {QStringLiteral("ALTER TABLESPACE ") + Core::Sql::name(tablespace), add,
                          QStringLiteral("/")};
    // Taking the file offline is a second statement after the add, since it names the file the
    // first one creates.
    if (offline)
        script << QStringLiteral("ALTER DATABASE")
               << QStringLiteral("  ") + keyword + QLatin1Char(' ') + FileLiteral(fileName) +
                      QStringLiteral(" OFFLINE")
               << QStringLiteral("/");
    return script;
}

TStorFilePropsForm::TStorFilePropsForm(bool createMode, QWidget *parent)
    : TStorPropsDialog(createMode, parent)
    , m_fileName(new QLineEdit(this))
    , m_size(new QSpinBox(this))
    , m_sizeDim(new QComboBox(this))
    , m_autoextend(new QCheckBox(QStringLiteral("Авторасширение"), this))
    , m_reuse(new QCheckBox(QStringLiteral("Заменить файл"), this))
    , m_offline(new QCheckBox(QStringLiteral("Выключен"), this))
    , m_tablespace(new QComboBox(this))
    , m_kind(new QComboBox(this))
{
    setObjectName(QStringLiteral("StorFilePropsForm"));
    setWindowTitle(QStringLiteral("Свойства файла:"));
    setMinimumSize(587, 362);
    // Held true until construction ends; the change handlers return early while it is set.
    m_loading = true;
    // An emptied size (an offline file) shows blank.
    m_size->setRange(0, INT_MAX);
    m_size->setSpecialValueText(QStringLiteral(" "));
    // A new file defaults to 5 of the fourth unit in the list.
    m_size->setValue(5);
    m_sizeDim->addItems({QStringLiteral("Байт"), QStringLiteral("Кбайт"), QStringLiteral("Мбайт"),
                         QStringLiteral("Гбайт")});
    m_sizeDim->setCurrentIndex(3);
    m_tablespace->setEnabled(false);
    m_kind->setEnabled(false);

    auto *pages = new QTabWidget(this);
    auto *page = new QWidget(pages);
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Имя:"), m_fileName);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_size, 1);
    sizeRow->addWidget(m_sizeDim);
    form->addRow(QStringLiteral("Размер:"), sizeRow);
    form->addRow(QString(), m_autoextend);
    form->addRow(QString(), m_reuse);
    form->addRow(QString(), m_offline);
    form->addRow(QStringLiteral("Табличное пространство:"), m_tablespace);
    form->addRow(QStringLiteral("Тип пространства:"), m_kind);
    pages->addTab(page, QStringLiteral("Общая"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    AddButtons(layout);

    // In create mode an edit only re-checks the buttons; in properties mode it is reported to the
    // base dialog through Changed.
    const auto changed = [this] {
        if (m_loading)
            return;
        if (CreateMode())
            evaluateCreate();
        else
            Changed();
    };
    connect(m_fileName, &QLineEdit::textChanged, this, changed);
    // textEdited fires only on typing, not on setText, so m_nameEdited marks a name the user chose
    // and tablespaceChosen keeps it.
    connect(m_fileName, &QLineEdit::textEdited, this, [this] { m_nameEdited = true; });
    connect(m_size, &QSpinBox::valueChanged, this, changed);
    connect(m_sizeDim, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox *box : {m_autoextend, m_reuse, m_offline})
        connect(box, &QCheckBox::toggled, this, changed);
    // The tablespace choice has its own handler because it may replace the file name and the shown
    // kind.
    connect(m_tablespace, &QComboBox::currentIndexChanged, this,
            &TStorFilePropsForm::tablespaceChosen);
    m_loading = false;
}

QString TStorFilePropsForm::kind() const
{
    return m_kind->currentText();
}

QString TStorFilePropsForm::sizeText() const
{
    // The number as shown plus the unit letter SizeUnitLetter gives for the selected unit index.
    return m_size->cleanText().trimmed() + Core::SizeUnitLetter(m_sizeDim->currentIndex());
}

void TStorFilePropsForm::tablespaceChosen()
{
    // Only a real selection in create mode counts; during loading FillTablespaceChooser's first
    // item must not overwrite the given name.
    if (m_loading || !CreateMode() || m_tablespace->currentIndex() < 0)
        return;
    // Unless the user typed a name, the name becomes the tablespace plus "01.DBF": choosing USERS
    // gives USERS01.DBF. This setText fires textChanged but not textEdited, so m_nameEdited stays
    // false.
    if (m_fileName->text().isEmpty() || !m_nameEdited)
        m_fileName->setText(m_tablespace->currentText() + QStringLiteral("01.DBF"));
    ShowChosenKind(m_tablespace, m_kind, m_autoextend);
    evaluateCreate();
}

void TStorFilePropsForm::evaluateCreate()
{
    // OK and SQL both require a non-blank file name and a chosen tablespace.
    btnOK()->setEnabled(!m_fileName->text().trimmed().isEmpty() &&
                        !m_tablespace->currentText().isEmpty());
    btnSQL()->setEnabled(btnOK()->isEnabled());
}

QStringList TStorFilePropsForm::GenerateScript()
{
    const QString name = m_fileName->text().trimmed();
    if (CreateMode())
        return AddFileScript(m_tablespace->currentText(), kind(), name, sizeText(),
                             m_reuse->isChecked(), m_autoextend->isChecked(),
                             m_offline->isChecked());
    QStringList script;
    const QString keyword = FileKeyword(kind());
    // The name load recorded from the box; the comparison below is case-sensitive.
    const QString oldName = m_remembered.Get(QStringLiteral("FILE_NAME")).toString();
    auto fileStatement = [&](const QString &clause) {
        script << QStringLiteral("ALTER DATABASE")
               << QStringLiteral("  ") + keyword + QLatin1Char(' ') + FileLiteral(name) +
                      QLatin1Char(' ') + clause
               << QStringLiteral("/");
    };
    // File names on the server's file system differ in case as well.
    if (name != oldName)
        script << QStringLiteral("ALTER DATABASE")
               << QStringLiteral("  RENAME FILE ") + FileLiteral(oldName)
               << QStringLiteral("  TO ") + FileLiteral(name) << QStringLiteral("/");
    // The shown size is turned back into bytes to compare with the loaded byte count; RESIZE is
    // emitted only when they differ.
    const qint64 bytes = Core::UnitsToBytes(m_sizeDim->currentIndex(), qint64(m_size->value()));
    if (bytes != m_remembered.Get(QStringLiteral("BYTES")).toLongLong())
        fileStatement(QStringLiteral("RESIZE ") + sizeText());
    // UNDO files get no AUTOEXTEND statement, matching AddFileScript.
    if (m_autoextend->isChecked() != m_remembered.Get(QStringLiteral("AUTOEXTENSIBLE")).toBool() &&
        kind() != QLatin1String("UNDO"))
        fileStatement(QStringLiteral("AUTOEXTEND ") +
                      (m_autoextend->isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF")));
    // The status change is the last statement, after any rename or resize.
    if (m_offline->isChecked() != m_remembered.Get(QStringLiteral("OFFLINE")).toBool())
        fileStatement(m_offline->isChecked() ? QStringLiteral("OFFLINE")
                                             : QStringLiteral("ONLINE"));
    return script;
}

void TStorFilePropsForm::load()
{
    // Only the given file name survives; the other baseline entries return to defaults until the
    // row is read, OFFLINE to a null value.
    const QString given = m_remembered.Get(QStringLiteral("FILE_NAME")).toString();
    m_remembered.Clear();
    m_remembered.Add(QStringLiteral("FILE_NAME"), given);
    m_remembered.Add(QStringLiteral("TABLESPACE_NAME"), QString());
    m_remembered.Add(QStringLiteral("BYTES"), 0);
    m_remembered.Add(QStringLiteral("AUTOEXTENSIBLE"), true);
    m_remembered.Add(QStringLiteral("OFFLINE"), QVariant());
    // The data set id depends only on the given kind and the server version: 1071 for TEMPORARY,
    // otherwise 1070 from version 10 on and 1072 before it.
    const int dataSet = m_givenKind == QLatin1String("TEMPORARY")  ? 1071
                        : Core::MainDM->ServerVersion >= Release10 ? 1070
                                                                   : 1072;
    QVariantHash row;
    // A failed read or an empty row leaves the widgets as they are and the baseline at the
    // defaults above.
    if (!ReadDataSetRow(dataSet, m_fileId, row) || row.isEmpty())
        return;
    auto value = [&](const char *name) { return row.value(QLatin1String(name)); };
    const QString contents = ListForms::VSTValueText(value("CONTENTS"));
    const QString status = ListForms::VSTValueText(value("STATUS"));
    // A file that waits for recovery is offline too.
    const bool offline = status == QLatin1String("OFFLINE") || status == QLatin1String("RECOVER");
    m_offline->setChecked(offline);
    m_fileName->setText(ListForms::VSTValueText(value("FILE_NAME")));
    // The name can be edited only for an offline file, the size only for an online one.
    m_fileName->setReadOnly(!offline);
    m_size->setEnabled(!offline);
    m_sizeDim->setEnabled(!offline);
    // An offline file shows a blank size and no unit, and its baseline BYTES stays 0.
    if (offline) {
        m_size->setValue(0);
        m_sizeDim->setCurrentIndex(-1);
        m_autoextend->setEnabled(false);
    } else {
        const qint64 bytes = value("BYTES").toLongLong();
        // The baseline keeps the exact byte count; ShowSize chooses how it is shown in the two
        // size widgets.
        m_remembered.Set(QStringLiteral("BYTES"), bytes);
        ShowSize(bytes, true, m_size, m_sizeDim);
        m_autoextend->setEnabled(contents != QLatin1String("UNDO"));
        m_autoextend->setChecked(ListForms::VSTValueText(value("AUTOEXTENSIBLE")) ==
                                 QLatin1String("YES"));
    }
    // The baseline name is the text now in the box, so an untouched name produces no RENAME.
    m_remembered.Set(QStringLiteral("FILE_NAME"), m_fileName->text());
    m_remembered.Set(QStringLiteral("TABLESPACE_NAME"),
                     ListForms::VSTValueText(value("TABLESPACE_NAME")));
    // The tablespace and kind boxes each hold just the loaded value and stay disabled; kind() then
    // returns the row's contents.
    m_tablespace->clear();
    m_tablespace->addItem(ListForms::VSTValueText(value("TABLESPACE_NAME")));
    m_kind->clear();
    m_kind->addItem(contents);
    // Both baselines are taken from the widgets after filling, so an unchanged dialog generates an
    // empty script.
    m_remembered.Set(QStringLiteral("AUTOEXTENSIBLE"), m_autoextend->isChecked());
    m_remembered.Set(QStringLiteral("OFFLINE"), m_offline->isChecked());
}

void TStorFilePropsForm::ReloadPages()
{
    // load reads by m_fileId, so a reload after an applied rename still finds the file.
    load();
}

bool TStorFilePropsForm::NewFile(QString &fileName)
{
    TStorFilePropsForm form(true);
    form.setWindowTitle(QStringLiteral("Новый файл"));
    // Filling the chooser selects its first item; with m_loading set, tablespaceChosen ignores
    // that and the given name stays.
    form.m_loading = true;
    form.m_fileName->setText(fileName);
    FillTablespaceChooser(form.m_tablespace);
    form.m_loading = false;
    form.m_fileName->setFocus();
    if (Core::execModal(form) != QDialog::Accepted)
        return false;
    // The trimmed name, the same text GenerateScript used, goes back to the caller for locating
    // the row.
    fileName = form.m_fileName->text().trimmed();
    Core::ShowInfo(QStringLiteral("Файл ") + fileName + QStringLiteral(" создан успешно"));
    return true;
}

bool TStorFilePropsForm::Properties(qint64 fileId, const QString &fileName, const QString &kind)
{
    TStorFilePropsForm form(false);
    form.setWindowTitle(QStringLiteral("Свойства файла:") + QLatin1Char(' ') + fileName);
    // REUSE applies only to adding a file, so properties mode hides it.
    form.m_reuse->hide();
    form.m_fileId = fileId;
    form.m_givenKind = kind;
    // Seeds the baseline with the given name, which load keeps when it resets the other entries.
    form.m_remembered.Add(QStringLiteral("FILE_NAME"), fileName);
    form.m_loading = true;
    form.load();
    form.m_loading = false;
    Core::execModal(form);
    // The result comes from the base dialog's Applied, not from how the dialog was closed.
    return form.Applied();
}

} // namespace Storage
