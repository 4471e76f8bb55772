/*
 * One dialog shown in three ways: NewFile asks for a file to add, choosing the tablespace when
 * none is given; EditFile changes an existing file's size and flags, and its name when it is
 * offline; RenameFile shows only the name. Each builds a form on the stack, fills the widgets from
 * its argument, runs it modally and writes the widgets back only when accepted. updateOk enables
 * OK as the name, size or tablespace changes, and canClose checks the name and size again on the
 * click.
 */
#include "StorageFileForm.h"

#include "StorageCommon.h"

#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

namespace Storage {

namespace {

// The order matches the unit index used by ShowSize and UnitsToBytes: 0 bytes up to 3 gigabytes.
const QStringList sizeUnits = {QStringLiteral("Байт"), QStringLiteral("Кбайт"),
                               QStringLiteral("Мбайт"), QStringLiteral("Гбайт")};

} // namespace

TStorageFileForm::TStorageFileForm(QWidget *parent)
    : QDialog(parent)
    , m_fileName(new QLineEdit(this))
    , m_size(new QSpinBox(this))
    , m_sizeDim(new QComboBox(this))
    , m_autoextend(new QCheckBox(QStringLiteral("Авторасширение"), this))
    , m_reuse(new QCheckBox(QStringLiteral("Заменить файл"), this))
    , m_offline(new QCheckBox(QStringLiteral("Выключен"), this))
    , m_tablespace(new QComboBox(this))
    , m_kind(new QComboBox(this))
    , m_ok(new QPushButton(QStringLiteral("Изменить"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("StorageFileForm"));
    setWindowTitle(QStringLiteral("Редактирование файла данных"));
    m_fileName->setMinimumWidth(360);
    m_size->setRange(INT_MIN, INT_MAX);
    m_sizeDim->addItems(sizeUnits);
    m_sizeDim->setCurrentIndex(3);
    // Stays disabled unless FillTablespaceChooser enables it; tablespaceChosen ignores a disabled
    // combo, so a single tablespace added by NewFile or EditFile never triggers the default name
    // or a kind refill.
    m_tablespace->setEnabled(false);
    m_kind->setEnabled(false);
    m_ok->setEnabled(false);
    m_ok->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    auto *nameLabel = new QLabel(QStringLiteral("Имя файла:"), this);
    nameLabel->setBuddy(m_fileName);
    layout->addWidget(nameLabel, 0, 0);
    layout->addWidget(m_fileName, 0, 1, 1, 3);
    auto *sizeLabel = new QLabel(QStringLiteral("Размер:"), this);
    sizeLabel->setBuddy(m_size);
    layout->addWidget(sizeLabel, 1, 0);
    layout->addWidget(m_size, 1, 1);
    layout->addWidget(m_sizeDim, 1, 2);
    layout->addWidget(m_autoextend, 2, 1);
    layout->addWidget(m_reuse, 2, 2);
    layout->addWidget(m_offline, 2, 3);
    auto *tsLabel = new QLabel(QStringLiteral("Табличное пространство:"), this);
    layout->addWidget(tsLabel, 3, 0);
    layout->addWidget(m_tablespace, 3, 1, 1, 3);
    auto *kindLabel = new QLabel(QStringLiteral("Тип пространства:"), this);
    layout->addWidget(kindLabel, 4, 0);
    layout->addWidget(m_kind, 4, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons, 5, 0, 1, 4);
    // The groups are kept so RenameFile can hide all but the name and the buttons.
    m_sizeRow = {sizeLabel, m_size, m_sizeDim};
    m_otherRows = {nameLabel, m_autoextend, m_reuse,   m_offline,
                   tsLabel,   m_tablespace, kindLabel, m_kind};

    connect(m_fileName, &QLineEdit::textChanged, this, &TStorageFileForm::updateOk);
    connect(m_size, &QSpinBox::valueChanged, this, &TStorageFileForm::updateOk);
    connect(m_tablespace, &QComboBox::currentIndexChanged, this,
            &TStorageFileForm::tablespaceChosen);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (canClose())
            accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

qint64 TStorageFileForm::Bytes() const
{
    // The spin value in the chosen unit, e.g. 5 with index 3 for 5 gigabytes.
    return Core::UnitsToBytes(m_sizeDim->currentIndex(), qint64(m_size->value()));
}

void TStorageFileForm::SetBytes(qint64 bytes, bool wholeUnit)
{
    ShowSize(bytes, wholeUnit, m_size, m_sizeDim);
}

bool TStorageFileForm::canClose() const
{
    const bool named = !m_fileName->text().trimmed().isEmpty();
    // With the size hidden, as in RenameFile, a name is enough.
    return named && (m_size->isHidden() || m_size->value() > 0);
}

void TStorageFileForm::updateOk()
{
    const bool named = !m_fileName->text().trimmed().isEmpty();
    // Otherwise OK needs a name, a positive size and a tablespace; canClose does not check the
    // tablespace.
    m_ok->setEnabled((named && m_size->value() > 0 && !m_tablespace->currentText().isEmpty()) ||
                     (m_size->isHidden() && named));
}

void TStorageFileForm::tablespaceChosen()
{
    if (!m_tablespace->isEnabled() || m_tablespace->currentIndex() < 0)
        return;
    // A default name is proposed only when none was typed: tablespace USERS gives "USERS01.DBF".
    if (m_fileName->text().isEmpty())
        m_fileName->setText(m_tablespace->currentText() + QStringLiteral("01.DBF"));
    ShowChosenKind(m_tablespace, m_kind, m_autoextend);
    updateOk();
}

bool TStorageFileForm::run()
{
    // Evaluated before showing, since the connected signals fire only on later changes.
    updateOk();
    return Core::execModal(*this) == QDialog::Accepted;
}

bool TStorageFileForm::NewFile(TFileSpecData &data)
{
    TStorageFileForm form;
    form.setWindowTitle(QStringLiteral("Новый файл данных"));
    form.m_ok->setText(QStringLiteral("Добавить"));
    form.m_fileName->setText(data.FileName);
    // A new file's size is shown divided and cut; EditFile shows it in its largest whole unit.
    form.SetBytes(data.Bytes, false);
    // A given tablespace becomes the only, fixed item; otherwise every tablespace is offered.
    if (!data.Tablespace.trimmed().isEmpty()) {
        form.m_tablespace->addItem(data.Tablespace, data.Kind);
        form.m_kind->addItem(data.Kind);
    } else {
        FillTablespaceChooser(form.m_tablespace);
    }
    form.m_autoextend->setChecked(data.Autoextend);
    form.setFixedSize(form.sizeHint());
    if (!form.run())
        return false;
    // The tablespace and kind are read back only when the chooser was used.
    if (data.Tablespace.trimmed().isEmpty()) {
        data.Tablespace = form.m_tablespace->currentText();
        data.Kind = form.m_tablespace->currentData().toString();
    }
    data.FileName = form.m_fileName->text().trimmed();
    data.Bytes = form.Bytes();
    data.Autoextend = form.m_autoextend->isChecked();
    data.Reuse = form.m_reuse->isChecked();
    data.Offline = form.m_offline->isChecked();
    return true;
}

bool TStorageFileForm::EditFile(TFileSpecData &data, int state)
{
    TStorageFileForm form;
    form.m_fileName->setText(data.FileName);
    // Only an offline file's name can be edited.
    form.m_fileName->setReadOnly(!data.Offline);
    form.SetBytes(data.Bytes, true);
    // The reuse choice is shown only when state equals 1.
    form.m_reuse->setVisible(state == 1);
    form.m_reuse->setChecked(data.Reuse);
    form.m_autoextend->setChecked(data.Autoextend);
    form.m_offline->setChecked(data.Offline);
    form.m_tablespace->addItem(data.Tablespace, data.Kind);
    form.m_kind->addItem(data.Kind);
    form.setFixedSize(form.sizeHint());
    if (!form.run())
        return false;
    data.FileName = form.m_fileName->text().trimmed();
    data.Bytes = form.Bytes();
    data.Autoextend = form.m_autoextend->isChecked();
    data.Offline = form.m_offline->isChecked();
    data.Reuse = form.m_reuse->isChecked();
    return true;
}

bool TStorageFileForm::RenameFile(QString &fileName)
{
    TStorageFileForm form;
    form.m_fileName->setText(fileName);
    for (QWidget *widget : form.m_sizeRow + form.m_otherRows)
        widget->hide();
    // The name alone spans the dialog, the buttons right under it.
    auto *grid = static_cast<QGridLayout *>(form.layout());
    // The line edit is moved into the name label's cell across all four columns; invalidate makes
    // the layout recompute.
    grid->addWidget(form.m_fileName, 0, 0, 1, 4);
    grid->invalidate();
    // Top margin, line edit, spacing and button heights, plus 11, the same as the margins set in
    // the constructor.
    const int height = grid->contentsMargins().top() + form.m_fileName->sizeHint().height() +
                       grid->verticalSpacing() + form.m_ok->sizeHint().height() + 11;
    // Wide enough for a full path.
    form.setFixedSize(qMax(int(height * 3.141), 480), height);
    if (!form.run())
        return false;
    // The name is trimmed; an unchanged name is returned as true all the same.
    fileName = form.m_fileName->text().trimmed();
    return true;
}

} // namespace Storage
