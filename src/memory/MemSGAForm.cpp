/*
 * Shows the SGA in a tab: a tree of v$sgastat sizes and management settings, plus grids of dynamic
 * components and resize operations from server version 900000000. Each Reload clears and rebuilds
 * the tree. fillTree groups the statistics through FillSgaStat, addManagement appends rows read
 * from parameters, and fitTree sizes the columns, which it also does whenever an item is expanded
 * or collapsed. Prepare sets up the two grids from catalogue form 1027, and each Reload fills them
 * again on the main session.
 */
#include "MemSGAForm.h"

#include "SGAInitParamsForm.h"

#include "core/Formatters.h"
#include "core/MainDM.h"
#include "listforms/CatalogReads.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QHash>
#include <QTabWidget>
#include <QTreeWidget>

namespace Memory {

namespace {

const QString Caption = QStringLiteral("SGA");
constexpr int FormId = 1027;
// The column order matches the texts that addRow passes: caption, size, usage and server name.
enum Column { colCaption, colSize, colUsage, colName };

QTreeWidgetItem *addRow(QTreeWidgetItem *parent, const QString &caption, const QString &size,
                        const QString &usage, const QString &name)
{
    return new QTreeWidgetItem(parent, {caption, size, usage, name});
}

// A server name's row texts: its translation, and the name itself when that differs.
QTreeWidgetItem *addNamed(QTreeWidgetItem *parent, const QString &name, const QString &size,
                          const std::function<QString(const QString &)> &translate)
{
    const QString caption = translate(name);
    // The server-name column stays empty when the translation returns the name unchanged.
    return addRow(parent, caption, size, QString(), caption == name ? QString() : name);
}

QString sizeText(qint64 bytes)
{
    return Core::FormatSize(bytes);
}

qint64 paramBytes(const char *name)
{
    return Core::MainDM->GetParamValue(QString::fromLatin1(name)).toLongLong();
}

} // namespace

// Rows with no pool go directly under the root with their size. The first row with a pool creates
// one "Переменный раздел" row. Under it there is one child per distinct pool, in the order first
// met, and each statistic sits under its pool. Every row's bytes count toward the root's total.
// Pooled rows also count toward the variable part's total and their own pool's.
void FillSgaStat(QTreeWidgetItem *root, const QVector<TSgaStatRow> &rows,
                 const std::function<QString(const QString &)> &translate)
{
    struct Pool
    {
        QTreeWidgetItem *item;
        qint64 total = 0;
        qint64 free = 0;
    };
    QVector<Pool> pools;
    QHash<QString, int> poolIndex;
    QTreeWidgetItem *variable = nullptr;
    qint64 variableTotal = 0;
    qint64 grandTotal = 0;
    for (const TSgaStatRow &row : rows) {
        grandTotal += row.bytes;
        if (row.pool.isEmpty()) {
            addNamed(root, row.name, sizeText(row.bytes), translate);
            continue;
        }
        if (!variable)
            variable = addRow(root, QStringLiteral("Переменный раздел"), QString(), QString(),
                              QStringLiteral("Variable SGA"));
        // poolIndex maps a pool name to its position in pools, so a pool met again reuses its tree
        // item and running totals.
        auto found = poolIndex.constFind(row.pool);
        if (found == poolIndex.constEnd()) {
            // The index is taken before the append, so it equals the new pool's position.
            found = poolIndex.insert(row.pool, int(pools.size()));
            pools.append({addNamed(variable, row.pool, QString(), translate)});
        }
        Pool &pool = pools[found.value()];
        pool.total += row.bytes;
        variableTotal += row.bytes;
        // Only a row named "free memory" sets the pool's free bytes; a second such row in one pool
        // replaces the first rather than adding to it.
        if (row.name == QLatin1String("free memory"))
            pool.free = row.bytes;
        addNamed(pool.item, row.name, sizeText(row.bytes), translate);
    }
    for (const Pool &pool : std::as_const(pools)) {
        // The pool's size is the sum of its rows. Usage is the share not free, truncated: a total
        // of 300 with 75 free gives (1 - 0.25) * 100 = 75, shown as "Занято: 75%". A pool with no
        // free memory row reads 100%.
        pool.item->setText(colSize, sizeText(pool.total));
        // An empty pool has nothing taken to tell.
        if (pool.total > 0)
            pool.item->setText(colUsage,
                               QStringLiteral("Занято: %1%")
                                   .arg(qint64((1.0 - double(pool.free) / pool.total) * 100)));
    }
    if (variable) {
        variable->setText(colSize, sizeText(variableTotal));
        variable->setExpanded(true); // the pools in sight, their rows folded
    }
    // The root's size covers every statistics row, pooled or not.
    root->setText(colSize, sizeText(grandTotal));
}

TMemSGAForm::TMemSGAForm(QWidget *parent)
    : TMemoryForm(Caption, QStringLiteral("Изменить параметры инициализации SGA"),
                  QStringLiteral("Изменить параметры инициализации SGA"), parent)
    , m_tree(new QTreeWidget)
    , m_dynComps(new ListForms::VSTGrid)
    , m_resizeOps(new ListForms::VSTGrid)
{
    // There are four columns for caption, size, usage and server name. The header is hidden
    // because every row carries its own caption.
    m_tree->setColumnCount(4);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Expanding or collapsing changes which texts are visible, so the columns are fitted again
    // each time.
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TMemSGAForm::fitTree);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &TMemSGAForm::fitTree);
    pcMain()->addTab(m_tree, QStringLiteral("Детали"));
    pcMain()->addTab(m_dynComps, QStringLiteral("Динамические компоненты"));
    pcMain()->addTab(m_resizeOps, QStringLiteral("Операции изменения размеров компонентов"));
}

TMemSGAForm *TMemSGAForm::Open()
{
    return OpenForm<TMemSGAForm>(Caption);
}

void TMemSGAForm::Prepare()
{
    // Below server version 900000000 the two grid tabs are hidden and their queries are never
    // prepared or run; the tree tab stays.
    if (Core::MainDM->ServerVersion < 900000000) {
        pcMain()->setTabVisible(1, false);
        pcMain()->setTabVisible(2, false);
        return;
    }
    ListForms::TCatalogReads catalog = ListForms::AppCatalog();
    catalog.PrepareGrid(FormId, 1, nullptr, uqDynComps, *m_dynComps);
    catalog.PrepareGrid(FormId, 2, nullptr, uqResizeOps, *m_resizeOps);
}

void TMemSGAForm::Reload()
{
    fillTree();
    addManagement();
    if (Core::MainDM->ServerVersion >= 900000000) {
        // Each query is bound to the main session before it fills its grid, and the grid's columns
        // are fitted afterwards.
        for (auto [query, grid] : {std::pair{&uqDynComps, m_dynComps},
                                   std::pair{&uqResizeOps, m_resizeOps}}) {
            query->setSession(Core::MainDM->ucMain());
            ListForms::VSTFillFromQuery(*query, *grid, nullptr, true);
            ListForms::VSTAutoFitColumns(*grid, true);
        }
    }
    // The tree's columns are fitted only after both the statistics and the management rows are in.
    fitTree();
}

void TMemSGAForm::fillTree()
{
    // Clearing also removes the management rows, which addManagement adds again after the
    // statistics.
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("Размер SGA")});
    Oracle::ResultSet result;
    QVector<TSgaStatRow> rows;
    // A failed select leaves the rows empty, so the tree still gets its root, sized from no rows.
    if (Core::MainDM->SelectRows(QStringLiteral("SELECT pool, name, bytes FROM v$sgastat"),
                                 result)) {
        for (const auto &row : std::as_const(result.rows))
            rows.append({row.value(0).toString(), row.value(1).toString(),
                         row.value(2).toLongLong()});
    }
    FillSgaStat(root, rows, [](const QString &name) { return Core::MainDM->TranslateText(name); });
    root->setExpanded(true);
}

void TMemSGAForm::addManagement()
{
    const qint32 version = Core::MainDM->ServerVersion;
    auto *management = new QTreeWidgetItem(m_tree, {QStringLiteral("Управление")});
    // Automatic SGA management reads as on whenever sga_target is above zero.
    if (version >= 1000000000)
        addRow(management, QStringLiteral("Авт. управление SGA"),
               paramBytes("sga_target") > 0 ? QStringLiteral("Вкл.") : QStringLiteral("Выкл."),
               QString(), QStringLiteral("SGA_TARGET"));
    if (version >= 900000000)
        addRow(management, QStringLiteral("Макс. размер SGA"), sizeText(paramBytes("sga_max_size")),
               QString(), QStringLiteral("SGA_MAX_SIZE"));
    if (version >= 1000000000) {
        Oracle::ResultSet info;
        if (Core::MainDM->SelectRows(QStringLiteral("SELECT name, bytes FROM v$sgainfo"), info)) {
            for (const auto &row : std::as_const(info.rows)) {
                const QString name = row.value(0).toString();
                QString caption;
                // Only these two v$sgainfo names get a row, with a Russian caption; rows with any
                // other name are skipped.
                if (name.compare(QLatin1String("Granule Size"), Qt::CaseInsensitive) == 0)
                    caption = QStringLiteral("Размер гранулы");
                else if (name.compare(QLatin1String("Startup overhead in Shared Pool"),
                                      Qt::CaseInsensitive) == 0)
                    caption = QStringLiteral("Накл. расходы разд. пула");
                if (!caption.isEmpty())
                    addRow(management, caption, sizeText(row.value(1).toLongLong()), QString(),
                           name);
            }
        }
    }
    // SGA locking counts as on only when lock_sga is the text TRUE in any case; any other value
    // shows "Нет".
    const bool locked = Core::MainDM->GetParamValue(QStringLiteral("lock_sga"))
                            .toString()
                            .compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    addRow(management, QStringLiteral("Блокировка SGA"),
           locked ? QStringLiteral("Да") : QStringLiteral("Нет"), QString(),
           QStringLiteral("LOCK_SGA"));
    // The management rows are shown unfolded, like the statistics root.
    management->setExpanded(true);
}

void TMemSGAForm::fitTree()
{
    for (int column = 0; column < m_tree->columnCount(); ++column)
        m_tree->resizeColumnToContents(column);
}

void TMemSGAForm::actInitParamsExecute()
{
    TSGAInitParamsForm::Execute();
}

} // namespace Memory
