#include "CommentTab.h"

#include "core/DialogForm.h"
#include "core/QvConf.h"
#include "CommentPage.h"
#include "SqlEditForm.h"
#include "VSTUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace ListForms {

namespace {
const QString ShowCommentName = QStringLiteral("ShowComment");
const QString SQLCommentName = QStringLiteral("SQLComment");
} // namespace

TCommentTab::TCommentTab(const QString &section, QWidget *parent)
    : QWidget(parent)
    , m_section(section)
    , m_show(new QCheckBox(QStringLiteral("Показывать комментарий"), this))
    , m_editQuery(new QPushButton(QStringLiteral("Изменить запрос"), this))
    , m_viewer(new QTextBrowser(this))
{
    m_viewer->setOpenLinks(false);
    auto *tools = new QHBoxLayout;
    tools->addWidget(m_show);
    tools->addStretch(1);
    tools->addWidget(m_editQuery);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_viewer, 1);
    connect(m_show, &QCheckBox::clicked, this, [this] {
        m_viewer->setEnabled(m_show->isChecked());
        if (!m_show->isChecked())
            m_viewer->clear();
        emit edited();
    });
    connect(m_editQuery, &QPushButton::clicked, this, &TCommentTab::actEditQueryExecute);
}

void TCommentTab::ReadSettings()
{
    m_sql = Core::ConfStore->GetValue(m_section, SQLCommentName).toString();
    m_show->setChecked(
        Core::TQvConf::ToBool(Core::ConfStore->GetValue(m_section, ShowCommentName)));
    Check();
}

void TCommentTab::SaveSettings()
{
    Core::ConfStore->SetValue(m_section, ShowCommentName,
                              m_show->isChecked() ? QStringLiteral("True")
                                                  : QStringLiteral("False"));
    Core::ConfStore->SetValue(m_section, SQLCommentName, m_sql);
}

void TCommentTab::turnOff()
{
    m_show->setChecked(false);
    m_viewer->clear();
    Core::ConfStore->SetValue(m_section, ShowCommentName, QStringLiteral("False"));
}

void TCommentTab::Check()
{
    if (m_sql.trimmed().isEmpty() && m_show->isChecked()) {
        Core::ShowError(
            QStringLiteral("Не указан запрос для комментария. Вывод информации будет отключён."));
        turnOff();
    }
    if (m_show->isChecked() && m_bindValue) {
        for (const QString &name : SqlBindNames(m_sql)) {
            QVariant value;
            if (!m_bindValue(name, value)) {
                Core::ShowError(QStringLiteral("Не найдено поле для переменной ") + name +
                                QStringLiteral(".\r\n\r\nВывод информации будет отключён."));
                turnOff();
                break;
            }
        }
    }
    if (!m_show->isChecked())
        m_viewer->clear();
}

void TCommentTab::Load(const QString &objectName)
{
    m_viewer->clear();
    if (!m_show->isChecked())
        return;
    QStringList pages;
    if (!CommentPages(m_sql, objectName, pages, m_bindValue)) {
        turnOff();
        return;
    }
    // Each row is a whole page; the last one stays.
    if (!pages.isEmpty())
        m_viewer->setHtml(pages.last());
}

void TCommentTab::actEditQueryExecute()
{
    QString sql = m_sql;
    if (!EditSQLText(sql, false))
        return;
    m_sql = sql;
    Check();
    emit edited();
}

} // namespace ListForms
