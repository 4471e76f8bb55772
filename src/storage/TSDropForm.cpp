/*
 * Builds a confirmation dialog for dropping tablespaces and turns its choices into a DROP
 * TABLESPACE statement. The constructor starts every dependent option disabled. Clicking the
 * contents box enables the constraints box and, from Release9, the files box. Clicking the files
 * box enables the drop-files radio and, from Release10, the keep-files radio. DropStatement reads
 * the marks back, checks the server version again, and is called once per tablespace name with the
 * same choices.
 */
#include "TSDropForm.h"

#include "core/SqlQuote.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace Storage {

namespace {

// Thresholds compared with the server version passed to the constructor; a version at or above one
// of them unlocks the clauses tied to it.
constexpr qint32 Release9 = 900000000;
constexpr qint32 Release10 = 1000000000;

// A control shifted right under the one it depends on.
QHBoxLayout *indented(QWidget *control, int level)
{
    // Level 1 puts 20 pixels before the control and level 2 puts 40, so the radios sit under the
    // files box, which sits under the contents box.
    auto *row = new QHBoxLayout;
    row->addSpacing(20 * level);
    row->addWidget(control);
    row->addStretch(1);
    return row;
}

} // namespace

TTSDropForm::TTSDropForm(qint32 serverVersion, const QStringList &names, QWidget *parent)
    : QDialog(parent)
    , m_version(serverVersion)
    , m_contents(
          new QCheckBox(QStringLiteral("Включая всё содержимое табличного пространства"), this))
    , m_files(new QCheckBox(QStringLiteral("Включая файлы"), this))
    , m_dropFiles(new QRadioButton(QStringLiteral("Удалить файлы"), this))
    , m_keepFiles(new QRadioButton(QStringLiteral("Сохранить файлы"), this))
    , m_constraints(new QCheckBox(QStringLiteral("Включая внешние ограничения целостности"), this))
    , m_drop(new QPushButton(QStringLiteral("Удалить"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("TSDropForm"));
    const QString caption = QStringLiteral("Удалить табличное пространство");
    // A single name goes into the title; any other count gets the generic plural title.
    setWindowTitle(names.size() == 1 ? caption + QLatin1Char(' ') + names.first()
                                     : QStringLiteral("Удалить выбанные табличные пространства"));
    m_files->setEnabled(false);
    // Drop-files starts checked so that, once the radios are enabled, one of them is always
    // marked; the button group below makes them exclusive.
    m_dropFiles->setChecked(true);
    m_dropFiles->setEnabled(false);
    m_keepFiles->setEnabled(false);
    m_constraints->setEnabled(false);
    auto *group = new QButtonGroup(this);
    group->addButton(m_dropFiles);
    group->addButton(m_keepFiles);

    connect(m_contents, &QCheckBox::clicked, this, &TTSDropForm::chkContentsClick);
    connect(m_files, &QCheckBox::clicked, this, &TTSDropForm::chkFilesClick);
    connect(m_drop, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel is the default button and also takes focus at the end of the constructor, so pressing
    // Enter drops nothing.
    m_cancel->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(m_contents);
    layout->addLayout(indented(m_files, 1));
    layout->addLayout(indented(m_dropFiles, 2));
    layout->addLayout(indented(m_keepFiles, 2));
    layout->addLayout(indented(m_constraints, 1));
    layout->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_drop);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
    m_cancel->setFocus();
}

void TTSDropForm::chkContentsClick()
{
    const bool on = m_contents->isChecked();
    m_constraints->setEnabled(on);
    // Below Release9 the files box stays disabled whatever the contents mark.
    if (m_version >= Release9)
        m_files->setEnabled(on);
}

void TTSDropForm::chkFilesClick()
{
    const bool on = m_files->isChecked();
    m_dropFiles->setEnabled(on);
    if (m_version >= Release10)
        m_keepFiles->setEnabled(on);
}

QString TTSDropForm::DropStatement(const QString &name) const
{
    QString sql = QStringLiteral("DROP TABLESPACE ") + Core::Sql::name(name);
    // Without contents no other clause is added, even when a files or constraints box is still
    // checked from an earlier click.
    if (!m_contents->isChecked())
        return sql;
    // Example at Release10 with files checked and keep-files marked: DROP TABLESPACE name
    // INCLUDING CONTENTS KEEP DATAFILES; below Release10 the same marks give AND DATAFILES.
    sql += QStringLiteral(" INCLUDING CONTENTS");
    // A box that its release does not offer never counts, whatever its mark.
    if (m_files->isChecked() && m_version >= Release9)
        sql += (m_dropFiles->isChecked() || m_version < Release10 ? QStringLiteral(" AND")
                                                                  : QStringLiteral(" KEEP")) +
               QStringLiteral(" DATAFILES");
    // CASCADE CONSTRAINTS always comes last, after any DATAFILES clause.
    if (m_constraints->isChecked())
        sql += QStringLiteral(" CASCADE CONSTRAINTS");
    return sql;
}

} // namespace Storage
