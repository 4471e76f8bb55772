/*
 * Shows the PGA in a tab with two grids, the server's PGA statistics and the SQL work-area
 * histogram, each filled from a query that the catalogue prepares. Prepare sets both grids up from
 * catalogue form 1056, and Reload re-runs both queries on the main session. For a server version
 * below 900000000, both tabs and the refresh action are hidden and nothing is queried. After a
 * successful statistics fill, showStatistics rewrites each row's value and name cells in place.
 */
#include "MemPGAForm.h"

#include "PGAInitParamsForm.h"

#include "core/Formatters.h"
#include "core/MainDM.h"
#include "listforms/CatalogReads.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QTabWidget>

namespace Memory {

namespace {

const QString Caption = QStringLiteral("PGA");
constexpr int FormId = 1056;
// The statistics grid's columns by position.
enum StatColumn { colName, colValue, colServerName, colUnit };

} // namespace

TMemPGAForm::TMemPGAForm(QWidget *parent)
    : TMemoryForm(Caption, QStringLiteral("Изменить параметры инициализации PGA"),
                  QStringLiteral("Параметры инициализации  PGA"), parent)
    , m_stats(new ListForms::VSTGrid)
    , m_workAreas(new ListForms::VSTGrid)
{
    pcMain()->addTab(m_stats, QStringLiteral("Статистика"));
    pcMain()->addTab(m_workAreas, QStringLiteral("Загрузка рабочих областей"));
}

TMemPGAForm *TMemPGAForm::Open()
{
    return OpenForm<TMemPGAForm>(Caption);
}

void TMemPGAForm::Prepare()
{
    // Tab indexes 0 and 1 follow the order of addTab in the constructor.
    if (Core::MainDM->ServerVersion < 900000000) {
        pcMain()->setTabVisible(0, false);
        pcMain()->setTabVisible(1, false);
        actRefresh()->setVisible(false);
        return;
    }
    ListForms::TCatalogReads catalog = ListForms::AppCatalog();
    catalog.PrepareGrid(FormId, 1, nullptr, uqPgaStat, *m_stats);
    catalog.PrepareGrid(FormId, 2, nullptr, uqSqlWAH, *m_workAreas);
}

void TMemPGAForm::Reload()
{
    if (Core::MainDM->ServerVersion < 900000000)
        return;
    // Both queries are bound to the main session on every reload, before they run.
    uqPgaStat.setSession(Core::MainDM->ucMain());
    uqSqlWAH.setSession(Core::MainDM->ucMain());
    // The rows are reformatted only after a fill that succeeded.
    if (ListForms::VSTFillFromQuery(uqPgaStat, *m_stats, nullptr, true))
        showStatistics();
    ListForms::VSTFillFromQuery(uqSqlWAH, *m_workAreas, nullptr, true);
    ListForms::VSTAutoFitColumns(*m_stats, true);
    ListForms::VSTAutoFitColumns(*m_workAreas, true);
}

// Values in their units and names in Russian, the server's name beside a translated one.
void TMemPGAForm::showStatistics()
{
    ListForms::VSTModel &model = m_stats->vstModel();
    // A grid with no unit column has nothing to format, so the rows stay as loaded.
    if (model.columns().size() <= colUnit)
        return;
    for (int node = 0; node < model.nodeCount(); ++node) {
        QVector<QVariant> &values = model.nodeData(node).Values;
        if (values.size() <= colUnit)
            continue;
        const QString unit = values[colUnit].toString();
        const QVariant value = values[colValue];
        // A byte count becomes a formatted size, and a percent gets "%" appended, so 87 reads
        // "87%". Any other value becomes its plain text, including a null value whose unit is
        // bytes.
        if (unit.compare(QLatin1String("bytes"), Qt::CaseInsensitive) == 0 && value.isValid())
            values[colValue] = Core::FormatSize(value);
        else if (unit.compare(QLatin1String("percent"), Qt::CaseInsensitive) == 0)
            values[colValue] = ListForms::VSTValueText(value) + QLatin1Char('%');
        else
            values[colValue] = ListForms::VSTValueText(value);
        const QString name = values[colName].toString();
        // The displayed name is replaced by its translation.
        const QString translated = Core::MainDM->TranslateText(name);
        values[colName] = translated;
        // The server's own name goes into its column only when the translation differs, so an
        // untranslated name is not shown twice.
        if (translated != name)
            values[colServerName] = name;
        // Each rewritten row is reported to the model so that the view repaints it.
        model.nodeChanged(node);
    }
}

void TMemPGAForm::actInitParamsExecute()
{
    TPGAInitParamsForm::Execute();
}

} // namespace Memory
