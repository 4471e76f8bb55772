#include "CommentPage.h"

#include "SqlEditForm.h"
#include "VSTUtils.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/QvConf.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPushButton>
#include <QTextBrowser>

namespace ListForms {

namespace {

const QString ShowCommentName = QStringLiteral("ShowComment");
const QString SQLCommentName = QStringLiteral("SQLComment");

} // namespace

TCommentPage::TCommentPage(const QString &section, QWidget *parent)
    : QWidget(parent)
    , m_section(section)
    , m_show(new QCheckBox(QStringLiteral("Показывать комментарий"), this))
    , m_edit(new QPushButton(QStringLiteral("Изменить запрос"), this))
    , m_viewer(new QTextBrowser(this))
{
    m_viewer->setOpenLinks(false);
    auto *tools = new QHBoxLayout;
    tools->addWidget(m_show);
    tools->addStretch(1);
    tools->addWidget(m_edit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_viewer, 1);
    connect(m_show, &QCheckBox::clicked, this, &TCommentPage::showClicked);
    connect(m_edit, &QPushButton::clicked, this, &TCommentPage::actEditCommentQueryExecute);
}

void TCommentPage::LoadSettings()
{
    m_sql = Core::ConfStore->GetValue(m_section, SQLCommentName).toString();
    m_show->setChecked(Core::TQvConf::ToBool(Core::ConfStore->GetValue(m_section, ShowCommentName)));
    CommentCheck();
}

void TCommentPage::switchOff()
{
    m_show->setChecked(false);
    Core::ConfStore->SetValue(m_section, ShowCommentName, QStringLiteral("False"));
}

void TCommentPage::CommentCheck()
{
    if (m_sql.trimmed().isEmpty() && m_show->isChecked()) {
        Core::ShowError(
            QStringLiteral("Не указан запрос для комментария. Вывод информации будет отключён."));
        switchOff();
    }
    if (m_show->isChecked() && m_bindValue) {
        for (const QString &name : BindNames(m_sql)) {
            QVariant value;
            if (!m_bindValue(name, value)) {
                Core::ShowError(QStringLiteral("Не найдено поле для переменной ") + name +
                                QStringLiteral(".\r\n\r\nВывод информации будет отключён."));
                switchOff();
                break;
            }
        }
    }
    if (!m_show->isChecked())
        m_viewer->clear();
}

void TCommentPage::Reload()
{
    m_viewer->clear();
    if (!m_show->isChecked())
        return;
    Oracle::BindList binds;
    for (const QString &name : BindNames(m_sql)) {
        QVariant value;
        if (m_bindValue)
            m_bindValue(name, value);
        binds.push_back({name, value});
    }
    try {
        const Oracle::ResultSet rows = Core::MainDM->ucMain()->query(m_sql, binds);
        QString html;
        for (const auto &row : rows.rows)
            html += VSTValueText(row.value(0));
        m_viewer->setHtml(html);
    } catch (const Oracle::OracleError &error) {
        Core::ShowError(QStringLiteral("При выполнении запроса коментария произошла ошибка: \r\n") +
                        error.text() + QStringLiteral("\r\nВывод ") +
                        QStringLiteral("комментария будет отключён."));
        switchOff();
    }
}

void TCommentPage::showClicked()
{
    m_viewer->clear();
    m_viewer->setEnabled(m_show->isChecked());
    Core::ConfStore->SetValue(m_section, ShowCommentName,
                              m_show->isChecked() ? QStringLiteral("True")
                                                  : QStringLiteral("False"));
    CommentCheck();
    if (m_show->isChecked())
        Reload();
    emit changed();
}

void TCommentPage::actEditCommentQueryExecute()
{
    QString sql = m_sql;
    if (!EditSQLText(sql, false))
        return;
    m_sql = sql;
    Core::ConfStore->SetValue(m_section, SQLCommentName, sql);
    CommentCheck();
    if (m_show->isChecked())
        Reload();
    emit changed();
}

QStringList BindNames(const QString &sql)
{
    QStringList names;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? sql.size() : end;
        } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? sql.size() : end;
        } else if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 1;
        } else if (c == QLatin1Char(':')) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') ||
                                      sql[j] == QLatin1Char('$') || sql[j] == QLatin1Char('#')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
                names << name;
            i = j - 1;
        }
    }
    return names;
}

} // namespace ListForms
