#include "DateForm.h"

#include "core/DialogButtons.h"
#include "core/Modal.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace ListForms {

namespace {

const QTime EndOfDay(23, 59, 59, 999);

QDateEdit *makeDateEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

QTimeEdit *makeTimeEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return edit;
}

QHBoxLayout *pair(QWidget *date, QWidget *time)
{
    auto *row = new QHBoxLayout;
    row->addWidget(date, 1);
    row->addWidget(time);
    return row;
}

} // namespace

TDateForm::TDateForm(QWidget *parent)
    : QDialog(parent)
    , m_fromDate(makeDateEdit(QStringLiteral("deFrom"), this))
    , m_fromTime(makeTimeEdit(QStringLiteral("teFrom"), this))
    , m_toDate(makeDateEdit(QStringLiteral("deTo"), this))
    , m_toTime(makeTimeEdit(QStringLiteral("teTo"), this))
    , m_quick(new QComboBox(this))
{
    setObjectName(QStringLiteral("DateForm"));
    setWindowTitle(QStringLiteral("Выбор периода времени"));

    m_quick->setObjectName(QStringLiteral("cmbQuick"));
    m_quick->addItems({QStringLiteral("Сегодняшний день"), QStringLiteral("С вчерашнего дня"),
                       QStringLiteral("Текущая неделя"), QStringLiteral("Текущий месяц")});

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("С даты:"), pair(m_fromDate, m_fromTime));
    fields->addRow(QStringLiteral("По дату:"), pair(m_toDate, m_toTime));
    fields->addRow(QStringLiteral("Быстрый выбор:"), m_quick);

    const Core::DialogButtons buttons =
        Core::CreateDialogButtons(this, QStringLiteral("Выбрать"));
    m_ok = buttons.accept;
    m_cancel = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addLayout(fields);
    layout->addWidget(buttons.box);

    // The first quick choice fills the editors before their changes start to count.
    m_quick->setCurrentIndex(Today);
    applyQuickChoice(Today);
    m_ok->setEnabled(false);

    const auto enableOk = [this] { m_ok->setEnabled(true); };
    connect(m_fromDate, &QDateEdit::dateChanged, this, enableOk);
    connect(m_toDate, &QDateEdit::dateChanged, this, enableOk);
    connect(m_fromTime, &QTimeEdit::timeChanged, this, enableOk);
    connect(m_toTime, &QTimeEdit::timeChanged, this, enableOk);
    // A choice made by the user counts even when it leaves the editors as they were.
    connect(m_quick, &QComboBox::currentIndexChanged, this, [this, enableOk](int index) {
        applyQuickChoice(index);
        enableOk();
    });

    setFixedSize(sizeHint());
}

QDateTime TDateForm::QuickChoiceStart(QuickChoice choice, const QDate &today)
{
    QDate day = today;
    switch (choice) {
    case Today:
        break;
    case SinceYesterday:
        day = today.addDays(-1);
        break;
    case CurrentWeek:
        day = today.addDays(1 - today.dayOfWeek());
        break;
    case CurrentMonth:
        day = QDate(today.year(), today.month(), 1);
        break;
    }
    return QDateTime(day, QTime(0, 0));
}

void TDateForm::applyQuickChoice(int index)
{
    if (index < Today || index > CurrentMonth)
        return;
    const QDate today = QDate::currentDate();
    const QDateTime start = QuickChoiceStart(QuickChoice(index), today);
    m_fromDate->setDate(start.date());
    m_fromTime->setTime(start.time());
    m_toDate->setDate(today);
    m_toTime->setTime(EndOfDay);
}

QDateTime TDateForm::startDateTime() const
{
    return QDateTime(m_fromDate->date(), m_fromTime->time());
}

QDateTime TDateForm::endDateTime() const
{
    return QDateTime(m_toDate->date(), m_toTime->time());
}

bool PickPeriod(QDateTime &start, QDateTime &end)
{
    TDateForm form(QApplication::activeWindow());
    if (Core::execModal(form) != QDialog::Accepted)
        return false;
    start = form.startDateTime();
    end = form.endDateTime();
    return true;
}

} // namespace ListForms
