#include "OrderForm.h"

#include "CatalogReads.h"
#include "VSTUtils.h"

#include "core/DialogButtons.h"
#include "core/MainDM.h"
#include "core/Modal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace ListForms {

TOrderForm::TOrderForm(QWidget *parent) : QDialog(parent), m_grid(new VSTGrid(this))
{
    setObjectName(QStringLiteral("OrderForm"));
    setWindowTitle(QStringLiteral("Порядок: "));
    setSizeGripEnabled(true);
    resize(480, 400);

    m_grid->setObjectName(QStringLiteral("VST"));
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The order is the one being edited, so the header does not sort.
    m_grid->setHeaderSortEnabled(false);
    m_grid->header()->setSortIndicatorShown(false);

    m_up = new QPushButton(QStringLiteral("Переместить вверх"), this);
    m_down = new QPushButton(QStringLiteral("Переместить вниз"), this);
    connect(m_up, &QPushButton::clicked, this, &TOrderForm::MoveUp);
    connect(m_down, &QPushButton::clicked, this, &TOrderForm::MoveDown);

    const Core::DialogButtons buttons =
        Core::CreateDialogButtons(this, QStringLiteral("Изменить"));
    m_ok = buttons.accept;
    m_cancel = buttons.cancel;
    m_ok->setEnabled(false);

    auto *moves = new QHBoxLayout;
    moves->addWidget(m_up);
    moves->addWidget(m_down);
    moves->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(moves);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttons.box);

    connect(&m_grid->vstModel(), &VSTModel::updateEnded, this,
            [this] { VSTAutoFitColumns(*m_grid, false); });
}

void TOrderForm::Load(int formId, const QVariantList &paramValues)
{
    TCatalogReads catalog = AppCatalog();
    catalog.GetFormCaption(formId, this);
    ListQuery query;
    catalog.PrepareGrid(formId, 1, nullptr, query, *m_grid);
    const QVector<TQueryParam> &params = query.params();
    for (qsizetype i = 0; i < params.size() && i < paramValues.size(); ++i)
        query.addParam(params[i].Name, params[i].DataType, paramValues.at(i));
    m_grid->vstModel().sortBy(0, Qt::AscendingOrder);
    query.setLocalDb(&Core::MainDM->ucConf());
    VSTFillFromQuery(query, *m_grid, nullptr, true);
}

void TOrderForm::MoveUp()
{
    moveFocused(-1);
}

void TOrderForm::MoveDown()
{
    moveFocused(1);
}

// Rows are put back in their new order as the model's load order, so a node id is its position.
void TOrderForm::moveFocused(int step)
{
    VSTModel &model = m_grid->vstModel();
    const QVector<int> order = model.treeOrder();
    const int from = int(order.indexOf(m_grid->focusedNode()));
    const int to = from + step;
    if (from < 0 || to < 0 || to >= order.size())
        return;
    std::vector<TVSTData> rows;
    rows.reserve(order.size());
    for (int node : order)
        rows.push_back(model.nodeData(node));
    std::swap(rows[from], rows[to]);
    model.sortBy(-1, Qt::AscendingOrder);
    model.setNodes(std::move(rows));
    m_grid->focusNode(to);
    m_ok->setEnabled(true);
}

void TOrderForm::StoreOrder()
{
    const VSTModel &model = m_grid->vstModel();
    Local::SqliteDb &conf = Core::MainDM->ucConf();
    Local::Transaction transaction(conf);
    Local::Statement update =
        conf.prepare(QStringLiteral("UPDATE Profiles SET PIndex = :1 WHERE ID = :2"));
    int position = 0;
    for (int node : model.treeOrder()) {
        update.reset();
        update.bind(1, position++);
        update.bind(2, VSTGetNodeValue(model, node, QStringLiteral("ID")));
        update.step();
    }
    transaction.commit();
}

bool OrderItems(int formId, const QVariantList &paramValues)
{
    TOrderForm form(QApplication::activeWindow());
    form.Load(formId, paramValues);
    if (Core::execModal(form) != QDialog::Accepted)
        return false;
    form.StoreOrder();
    return true;
}

} // namespace ListForms
