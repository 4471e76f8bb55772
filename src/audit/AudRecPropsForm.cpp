/*
 * Shows one row of the audit trail, found by session id and entry id, read-only on two tabs. The
 * constructor builds ten fixed caption and value pairs in three groups, plus six spare pairs below
 * the action group. load then runs RecordQuery for the server version and fills the fixed values
 * in the order their captions were made. By the action code it also picks which optional values go
 * into the spare pairs. ValueOf and Details read the labels back, by caption or in slot order.
 */
#include "AudRecPropsForm.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/Modal.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Audit {

namespace {

// Only this many optional values are shown; any further non-empty values are dropped.
constexpr int SlotCount = 6;

const char *const recordLines[] = {
    "SELECT os_username, username, userhost, terminal, TIMESTAMP,",
    "       owner, obj_name, action, action_name, new_owner, new_name,",
    "       obj_privilege, sys_privilege, ",
    "       DECODE(admin_option,'A','YES','-','NO', NULL) admin_option, grantee,",
    "       audit_option, ses_actions, logoff_time, logoff_lread,",
    "       logoff_pread, logoff_lwrite, logoff_dlock, comment_text,",
    "       sessionid, entryid, statementid, returncode, priv_used, session_cpu,",
    "       transactionid, scn ",
    "  FROM sys.dba_audit_trail",
    " WHERE sessionid = :1 AND entryid = :2"};

QLabel *valueLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(220);
    return label;
}

QString joined(const QString &owner, const QString &name)
{
    return owner.isEmpty() ? name : owner + QLatin1Char('.') + name;
}

} // namespace

QString TAudRecPropsForm::RecordQuery(qint32 serverVersion)
{
    QStringList lines;
    for (const char *line : recordLines) {
        QString text = QString::fromLatin1(line);
        // The session_cpu column is cut from its line: "priv_used, session_cpu," becomes
        // "priv_used,", so the comma before transactionid stays.
        if (serverVersion < 900000000)
            text.replace(QStringLiteral(" session_cpu,"), QString());
        lines << text;
    }
    return lines.join(QLatin1Char('\n'));
}

TAudRecPropsForm::TAudRecPropsForm(qint64 sessionId, qint64 entryId, QWidget *parent)
    : QDialog(parent)
    , m_pages(new QTabWidget(this))
    , m_comment(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Свойства записи аудита:") + QStringLiteral(" SESSIONID = ") +
                   QString::number(sessionId) + QStringLiteral(", ENTRYID = ") +
                   QString::number(entryId));
    auto *general = new QWidget(m_pages);
    auto *generalLayout = new QVBoxLayout(general);
    const struct
    {
        const char *group;
        QVector<const char *> captions;
    } groups[] = {
        {"Запись", {"ID сеанса:", "ID входа:", "ID оператора:", "Время:"}},
        {"Пользователь", {"Имя в БД:", "Имя в ОС:", "Компьютер:", "Терминал:"}},
        {"Действие", {"Код:", "Имя:"}},
    };
    // Ends up as the form of the last group, the action group, which is where the spare pairs go.
    QFormLayout *actionForm = nullptr;
    for (const auto &g : groups) {
        auto *box = new QGroupBox(QString::fromUtf8(g.group), general);
        auto *form = new QFormLayout(box);
        for (const char *caption : g.captions) {
            auto *label = new QLabel(QString::fromUtf8(caption), box);
            auto *value = valueLabel(box);
            form->addRow(label, value);
            // m_fixed receives the pairs in group and caption order, and load matches that order
            // position by position with fixedColumns.
            m_fixed << qMakePair(label, value);
        }
        generalLayout->addWidget(box);
        actionForm = form;
    }
    for (int i = 0; i < SlotCount; ++i) {
        auto *label = new QLabel(general);
        // Captions come with the record: room for the longest of them.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(
            QStringLiteral("Логических чтений:")));
        auto *value = valueLabel(general);
        actionForm->addRow(label, value);
        m_slots << qMakePair(label, value);
    }
    generalLayout->addStretch();
    m_pages->addTab(general, QStringLiteral("Общая"));
    m_comment->setReadOnly(true);
    m_pages->addTab(m_comment, QStringLiteral("Примечание"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // load runs last, once every label exists.
    load(sessionId, entryId);
}

void TAudRecPropsForm::Execute(qint64 sessionId, qint64 entryId)
{
    TAudRecPropsForm dialog(sessionId, entryId);
    Core::execModal(dialog);
}

QLabel *TAudRecPropsForm::ValueOf(const QString &caption) const
{
    // The fixed captions are searched before the slots and the first match wins; "Привилегия:" can
    // fill two slots, and then the first of them is returned.
    for (const auto &pair : m_fixed) {
        if (pair.first->text() == caption)
            return pair.second;
    }
    for (const auto &pair : m_slots) {
        if (pair.first->text() == caption)
            return pair.second;
    }
    return nullptr;
}

QVector<QPair<QString, QString>> TAudRecPropsForm::Details() const
{
    QVector<QPair<QString, QString>> details;
    // Every slot is included, and an unused one gives a pair of empty texts.
    for (const auto &pair : m_slots)
        details << qMakePair(pair.first->text(), pair.second->text());
    return details;
}

void TAudRecPropsForm::load(qint64 sessionId, qint64 entryId)
{
    const qint32 version = Core::MainDM->ServerVersion;
    Oracle::ResultSet result;
    Oracle::Session *session = Core::MainDM->ucMain();
    // Without a session or a row every value stays empty; a failed query shows the error and also
    // leaves them empty.
    if (!session)
        return;
    try {
        result = session->query(RecordQuery(version), Oracle::positional({sessionId, entryId}));
    } catch (const Oracle::OracleError &error) {
        Core::ShowError(error.text());
        return;
    }
    if (result.rows.isEmpty())
        return;
    const QVector<QVariant> &row = result.rows.first();
    // Columns are matched case-insensitively, and a column the query did not return, such as
    // SESSION_CPU on older servers, gives an empty text.
    auto text = [&](const char *column) {
        for (int i = 0; i < result.columns.size(); ++i) {
            if (result.columns[i].name.compare(QLatin1String(column), Qt::CaseInsensitive) != 0)
                continue;
            // RAW values (the transaction) as hexadecimal text.
            if (row[i].typeId() == QMetaType::QByteArray)
                return QString::fromLatin1(row[i].toByteArray().toHex().toUpper());
            return Core::TMainDM::ValueText(row[i]);
        }
        return QString();
    };
    // Must follow the order of the captions in groups: the i-th caption takes the i-th column.
    const char *const fixedColumns[] = {"SESSIONID", "ENTRYID",  "STATEMENTID", "TIMESTAMP",
                                        "USERNAME",  "OS_USERNAME", "USERHOST", "TERMINAL",
                                        "ACTION",    "ACTION_NAME"};
    for (int i = 0; i < m_fixed.size(); ++i)
        m_fixed[i].second->setText(text(fixedColumns[i]));

    QVector<QPair<QString, QString>> pairs;
    const int action = text("ACTION").toInt();
    // The action code decides the extra candidates: logoff figures for 101 and 102, SYS_PRIVILEGE
    // with grantee for 108 and 109, OBJ_NAME with grantee for 114 and 115, and for any other code
    // the object and NEW_OWNER.NEW_NAME.
    if (action == 101 || action == 102) {
        pairs << qMakePair(QStringLiteral("Время отключения:"), text("LOGOFF_TIME"))
              << qMakePair(QStringLiteral("Логических чтений:"), text("LOGOFF_LREAD"))
              << qMakePair(QStringLiteral("Взаимоблокировок:"), text("LOGOFF_DLOCK"));
        if (version > 899999999)
            pairs << qMakePair(QStringLiteral("CPU:"), text("SESSION_CPU"));
    } else if (action == 108 || action == 109) {
        pairs << qMakePair(QStringLiteral("Привилегия:"), text("SYS_PRIVILEGE"))
              << qMakePair(QStringLiteral("Кому выдана:"), text("GRANTEE"))
              << qMakePair(QStringLiteral("Право передачи:"), text("ADMIN_OPTION"));
    } else if (action == 114 || action == 115) {
        pairs << qMakePair(QStringLiteral("Привилегия:"), text("OBJ_NAME"))
              << qMakePair(QStringLiteral("Кому выдана:"), text("GRANTEE"))
              << qMakePair(QStringLiteral("Право передачи:"), text("ADMIN_OPTION"));
    } else {
        // joined leaves out the dot when the owner is empty; an empty name gives an empty value,
        // so that row is skipped below.
        pairs << qMakePair(QStringLiteral("Объект:"), text("OBJ_NAME").isEmpty()
                                                          ? QString()
                                                          : joined(text("OWNER"), text("OBJ_NAME")))
              << qMakePair(QStringLiteral("Основной объект:"),
                           text("NEW_NAME").isEmpty() ? QString()
                                                      : joined(text("NEW_OWNER"), text("NEW_NAME")));
    }
    pairs << qMakePair(QStringLiteral("Код возврата:"), text("RETURNCODE"))
          << qMakePair(QStringLiteral("Привилегия:"), text("PRIV_USED"))
          << qMakePair(QStringLiteral("Транзакция:"), text("TRANSACTIONID"))
          << qMakePair(QStringLiteral("SCN:"), text("SCN"));
    int slot = 0;
    for (const auto &pair : std::as_const(pairs)) {
        // Empty values use no slot, so the shown rows close up. Example: action 101 on a version
        // above 899999999 has eight candidates, and if all of them have values, the transaction
        // and the SCN are not shown.
        if (pair.second.isEmpty() || slot >= SlotCount)
            continue;
        m_slots[slot].first->setText(pair.first);
        m_slots[slot].second->setText(pair.second);
        ++slot;
    }
    // The comment text goes to its own tab, in full, with no slot limit.
    m_comment->setPlainText(text("COMMENT_TEXT"));
}

} // namespace Audit
