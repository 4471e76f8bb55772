#include "ProcessForm.h"

#include "SessionPropsForm.h"

#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "core/QvConf.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QBrush>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMenu>

namespace Monitoring {

namespace {

const QString TypeIndexName = QStringLiteral("TypeIndex");

struct Choice
{
    const char *caption;
    const char *pattern;
};

// The pattern is compared with the background flag, read as "0" for user processes.
const Choice typeChoices[] = {{"Все", "%"}, {"Пользовательские", "0"}, {"Фоновые", "1"}};
constexpr int typeCount = int(std::size(typeChoices));
constexpr int defaultTypeIndex = 0;

bool isColumn(const ListForms::VSTModel &model, int column, const char *name)
{
    return model.column(column).FieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QString processCellText(const ListForms::VSTModel &model, int node, int column)
{
    if (column < 0 || column >= model.columns().size())
        return QString();
    const QVector<QVariant> &values = model.nodeData(node).Values;
    const QVariant cell = column < values.size() ? values[column] : QVariant();
    if (isColumn(model, column, "BACKGROUND")) {
        const QString flag = ListForms::VSTValueText(cell);
        if (flag.isEmpty())
            return QStringLiteral("пользовательский");
        return flag == QLatin1String("1") ? QStringLiteral("фоновый") : QString();
    }
    for (const char *memory :
         {"PGA_USED_MEM", "PGA_ALLOC_MEM", "PGA_FREEABLE_MEM", "PGA_MAX_MEM"}) {
        if (isColumn(model, column, memory))
            return cell.isValid() ? Core::FormatSize(cell) : QString();
    }
    return ListForms::VSTGetCellText(model, node, column);
}

// A process without a session shows its empty SID cell in red.
QVariant processCellStyle(const ListForms::VSTModel &model, int node, int column, int role)
{
    if (role != Qt::ForegroundRole && role != Qt::BackgroundRole)
        return QVariant();
    if (column < 0 || column >= model.columns().size() || !isColumn(model, column, "SID"))
        return QVariant();
    const QVector<QVariant> &values = model.nodeData(node).Values;
    if (column < values.size() && values[column].isValid())
        return QVariant();
    return QBrush(role == Qt::ForegroundRole ? QColor(Qt::red) : QColor(255, 220, 220));
}

} // namespace

TProcessForm::TProcessForm(QWidget *parent)
    : TBaseForm(parent)
    , m_actSessProps(new QAction(QStringLiteral("Свойства сеанса"), this))
    , m_processLabel(new QLabel(QStringLiteral("Процессов:"), this))
{
    m_actSessProps->setToolTip(
        QStringLiteral("Открыть окно свойств сеанса связанного с процессом"));
    connect(m_actSessProps, &QAction::triggered, this, &TProcessForm::actSessPropsExecute);
    pmGrid()->addAction(m_actSessProps);
    // Its rule looks at the focused row's SID as well as the selection.
    connect(VST()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TProcessForm::updateSessPropsAction);
    connect(VST()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TProcessForm::updateSessPropsAction);
    updateSessPropsAction();

    pmView()->addSeparator();
    m_typeMenu = pmView()->addMenu(QStringLiteral("Тип процесса"));
    m_typeGroup = new QActionGroup(this);
    for (int i = 0; i < typeCount; ++i) {
        QAction *item = m_typeMenu->addAction(QString::fromUtf8(typeChoices[i].caption));
        item->setCheckable(true);
        item->setData(i);
        m_typeGroup->addAction(item);
    }
    TypeItem(defaultTypeIndex)->setChecked(true);
    connect(m_typeGroup, &QActionGroup::triggered, this,
            [this](QAction *item) { SelectType(item->data().toInt()); });

    if (auto *status = qobject_cast<QBoxLayout *>(lRowCount()->parentWidget()->layout())) {
        m_processLabel->setParent(lRowCount()->parentWidget());
        status->insertWidget(0, m_processLabel);
        status->insertWidget(1,
                             new QLabel(QStringLiteral("  |  "), m_processLabel->parentWidget()));
    }

    VST()->vstModel().setCellTextFunc(processCellText);
    VST()->vstModel().setStyleFunc(processCellStyle);
}

TProcessForm *TProcessForm::Open(int formId, const QString &caption, const QString &formKey)
{
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TProcessForm;
    bool ok = false;
    int type = Core::ConfStore->GetValue(formKey, TypeIndexName).toInt(&ok);
    if (!ok || type < 0 || type >= typeCount)
        type = defaultTypeIndex;
    form->TypeItem(type)->setChecked(true);
    const QVariantList pairs = {QStringLiteral("1"), QString::fromUtf8(typeChoices[type].pattern)};
    return form->Init(formId, caption, pairs, formKey) ? form : nullptr;
}

QAction *TProcessForm::TypeItem(int index) const
{
    return m_typeGroup->actions().value(index);
}

int TProcessForm::TypeIndex() const
{
    const QAction *checked = m_typeGroup->checkedAction();
    return checked ? checked->data().toInt() : defaultTypeIndex;
}

void TProcessForm::SelectType(int index)
{
    TypeItem(index)->setChecked(true);
    if (ListForms::TQueryParam *pattern = Query().findParam(QStringLiteral("1")))
        pattern->Value = QString::fromUtf8(typeChoices[index].pattern);
    actRefreshExecute();
}

bool TProcessForm::actRefreshExecute()
{
    const bool loaded = TBaseForm::actRefreshExecute();
    // All processes of the instance, whatever the type filter shows.
    QVariant count;
    const bool counted =
        Core::MainDM->SelectValue(QStringLiteral("SELECT COUNT(*) FROM v$process"), count);
    m_processLabel->setText(QStringLiteral("Процессов: ") +
                            (counted ? ListForms::VSTValueText(count) : QString()));
    lUpdateTime()->setText(
        QStringLiteral("Обновление: ") +
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    updateSessPropsAction();
    return loaded;
}

QString TProcessForm::focusedValue(const QString &name) const
{
    const int node = VST()->focusedNode();
    return node < 0
               ? QString()
               : ListForms::VSTValueText(ListForms::VSTGetNodeValue(VST()->vstModel(), node, name));
}

void TProcessForm::updateSessPropsAction()
{
    m_actSessProps->setEnabled(VST()->selectedCount() == 1 &&
                               !focusedValue(QStringLiteral("SID")).isEmpty());
}

void TProcessForm::actSessPropsExecute()
{
    const QString sid = focusedValue(QStringLiteral("SID"));
    if (sid.isEmpty())
        return;
    TSessionPropsForm::Open(sid, focusedValue(QStringLiteral("SERIAL#")),
                            focusedValue(QStringLiteral("USERNAME_SESS")));
}

void TProcessForm::VSTNodeDblClick(int)
{
    updateSessPropsAction();
    if (m_actSessProps->isEnabled())
        actSessPropsExecute();
}

void TProcessForm::FormClose()
{
    if (Core::ConfStore)
        Core::ConfStore->SetValue(FormKey(), TypeIndexName, TypeIndex());
    TBaseForm::FormClose();
}

} // namespace Monitoring
