#include "FilterForm.h"

#include "ListQuery.h"
#include "TextFormat.h"

#include "core/DialogForm.h"
#include "core/Modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ListForms {

namespace {
// The date editor's minimum stands for "no date"; it is shown as a blank.
const QDate kNoDate(1753, 1, 1);
} // namespace

TFilterForm::TFilterForm(const TFilterCatalog &catalog, TQviAppFilter &filter, QWidget *parent)
    : QDialog(parent)
    , m_filter(filter)
    , m_preset(new QComboBox(this))
    , m_btnOK(new QPushButton(QStringLiteral("Установить"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_btnClear(new QPushButton(QStringLiteral("Очистить"), this))
{
    setWindowTitle(QStringLiteral("Фильтр"));
    m_preset->setObjectName(QStringLiteral("cmbPreFilter"));

    m_preset->addItem(QStringLiteral("Нет"), -1);
    for (const TFilterPreset &preset : catalog.offeredPresets()) {
        m_preset->addItem(preset.Name, preset.PIndex);
        if (preset.PIndex == filter.PreFilter)
            m_preset->setCurrentIndex(m_preset->count() - 1);
    }

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbFields"));
    scroll->setWidgetResizable(true);
    auto *box = new QWidget(scroll);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < catalog.Fields.size(); ++i)
        addFieldRow(catalog.Fields[i], box, i);
    grid->setRowStretch(int(catalog.Fields.size()), 1);
    scroll->setWidget(box);
    scroll->setMinimumHeight(std::min(156, 40 + 30 * int(catalog.Fields.size())) + 17);

    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnClear, &QPushButton::clicked, this, &TFilterForm::clearChoice);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_btnClear);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(new QLabel(QStringLiteral("Предустановленный фильтр:"), this));
    layout->addWidget(m_preset);
    layout->addWidget(new QLabel(QStringLiteral("Фильтр по полям:"), this));
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    resize(520, sizeHint().height());
}

void TFilterForm::addFieldRow(const TFilterFieldDef &def, QWidget *box, int row)
{
    auto *grid = static_cast<QGridLayout *>(box->layout());
    const TFieldType type = FieldTypeFromName(def.DataType);
    const TFilterKind kind = FilterKindOf(type);

    TQviAppFilterField *item = m_filter.findField(def.Expr);
    const bool existed = item != nullptr;
    if (!existed) {
        m_filter.Fields.append({def.Expr, type, {}, {}, true});
        item = &m_filter.Fields.last();
    }

    FieldRow fieldRow;
    fieldRow.item = int(item - m_filter.Fields.data());
    QWidget *editor = nullptr;
    if (kind == TFilterKind::Date) {
        fieldRow.date = new QDateEdit(box);
        fieldRow.date->setCalendarPopup(true);
        fieldRow.date->setMinimumDate(kNoDate);
        fieldRow.date->setSpecialValueText(QStringLiteral(" "));
        fieldRow.date->setDisplayFormat(Internal::shortDateFormat());
        const QDate value = existed ? item->Value.toDate() : QDate();
        if (value.isValid())
            fieldRow.date->setDate(value);
        else
            clearDate(fieldRow.date);
        editor = fieldRow.date;
    } else {
        fieldRow.text = new QLineEdit(box);
        if (existed)
            fieldRow.text->setText(item->Value.toString());
        editor = fieldRow.text;
    }
    editor->setObjectName(QStringLiteral("eField%1").arg(row + 1));

    fieldRow.operatorBox = new QComboBox(box);
    fieldRow.operatorBox->setObjectName(QStringLiteral("cmbOperator%1").arg(row + 1));
    fieldRow.operatorBox->addItems(FilterOperators(kind));
    const int chosen = existed ? fieldRow.operatorBox->findText(item->Operator) : 0;
    fieldRow.operatorBox->setCurrentIndex(std::max(0, chosen));

    grid->addWidget(new QLabel(def.DisplayLabel + QLatin1Char(':'), box), row, 0);
    grid->addWidget(editor, row, 1);
    grid->addWidget(fieldRow.operatorBox, row, 2);
    m_rows.append(fieldRow);
}

QWidget *TFilterForm::editor(int i) const
{
    const FieldRow &row = m_rows.at(i);
    return row.date ? static_cast<QWidget *>(row.date) : static_cast<QWidget *>(row.text);
}

bool TFilterForm::hasDate(const QDateEdit *edit)
{
    return edit->date() != kNoDate;
}

void TFilterForm::clearDate(QDateEdit *edit)
{
    edit->setDate(kNoDate);
}

void TFilterForm::clearChoice()
{
    m_preset->setCurrentIndex(0);
    for (const FieldRow &row : m_rows) {
        if (row.date)
            clearDate(row.date);
        else
            row.text->clear();
        row.operatorBox->setCurrentIndex(0);
    }
}

void TFilterForm::readChoice()
{
    m_filter.PreFilter = m_preset->currentData().toInt();
    bool anyCondition = false;
    for (const FieldRow &row : m_rows) {
        TQviAppFilterField &item = m_filter.Fields[row.item];
        const QString op = row.operatorBox->currentText();
        const bool empty = row.date ? !hasDate(row.date) : row.text->text().trimmed().isEmpty();
        const bool testsForNull = op == u"Пусто" || op == u"Не пусто";
        item.Ignored = empty && !testsForNull;
        if (item.Ignored) {
            item.Value = QVariant();
            item.Operator.clear();
            continue;
        }
        if (row.date)
            item.Value = hasDate(row.date) ? QVariant(QDateTime(row.date->date(), QTime(0, 0)))
                                           : QVariant();
        else
            item.Value = row.text->text();
        item.Operator = op;
        anyCondition = true;
    }
    for (const TQviAppFilterField &item : std::as_const(m_filter.Fields))
        anyCondition = anyCondition || !item.Ignored;
    m_filter.Active = m_filter.PreFilter != -1 || anyCondition;
    if (m_filter.PreFilter == -1 && !anyCondition)
        m_filter.PreFilter = 0;
}

bool ExecFilterDialog(const TFilterCatalog &catalog, ListQuery &query, TQviAppFilter &filter,
                      QWidget *parent)
{
    try {
        TFilterForm form(catalog, filter, parent);
        if (Core::execModal(form) != QDialog::Accepted)
            return false;
        form.readChoice();
        ApplyFilter(catalog, filter.PreFilter, query, filter);
        return true;
    } catch (const std::exception &error) {
        Core::ShowError(QString::fromUtf8(error.what()));
        return false;
    }
}

} // namespace ListForms
