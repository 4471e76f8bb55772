/*
 * Helpers shared by the storage forms: SQL text for tablespace files (keyword, size clause, quoted
 * name), a confirmation phrase, a one-row catalogue read, filling a tablespace chooser, showing a
 * size as number and unit, and grid colouring by usage and status. TStorListForm re-runs
 * UpdateRules on every refresh, focus or selection change. TStorPropsDialog owns the OK, Cancel,
 * Apply and SQL buttons; a subclass supplies GenerateScript and calls Changed on edits, RunScript
 * executes the script and counts failing statements, and Apply reloads the pages with m_loading
 * set so the reload does not mark the dialog as changed again.
 */
#include "StorageCommon.h"

#include "core/DialogForm.h"
#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/SqlQuote.h"
#include "listforms/CatalogReads.h"
#include "listforms/SqlEditForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QBoxLayout>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <QItemSelectionModel>
#include <QPushButton>
#include <climits>

namespace Storage {

QString FileKeyword(const QString &contents)
{
    return contents == QLatin1String("TEMPORARY") ? QStringLiteral("TEMPFILE")
                                                  : QStringLiteral("DATAFILE");
}

QString SizeText(qint64 bytes)
{
    // ReduceSize gives the value in the largest whole unit and the count of 1024 steps taken;
    // steps above 3 are folded back into G, e.g. 2 with steps 4 becomes 2048 with steps 3, written
    // "2048G".
    int steps = 0;
    double value = Core::ReduceSize(bytes, steps);
    for (; steps > 3; --steps)
        value *= 1024;
    return QString::number(qint64(value)) + Core::SizeUnitLetter(steps);
}

QString FileLiteral(const QString &fileName)
{
    return Core::Sql::text(fileName);
}

QString ObjectPhrase(int selected, const QString &what, const QString &name, const QString &plural)
{
    if (selected == 1)
        return what + QLatin1Char(' ') + Core::RedName(name) + QLatin1Char(' ');
    return plural;
}

bool ReadDataSetRow(int dataSetId, const QVariant &firstParam, QVariantHash &row)
{
    // Cleared first so a failure or an empty result leaves the caller an empty row.
    row.clear();
    ListForms::ListQuery query(Core::MainDM->ucMain());
    Oracle::ResultSet result;
    try {
        ListForms::AppCatalog().PrepareDataSet(dataSetId, query);
        // Only a parameter named "1" gets the value; a dataset without one runs with its own
        // parameters.
        if (ListForms::TQueryParam *param = query.findParam(QStringLiteral("1")))
            param->Value = firstParam;
        result = query.open();
    } catch (const Oracle::OracleError &e) {
        Core::ShowError(e.text());
        return false;
    }
    // No rows is still success; keys are upper-cased so callers look columns up by upper-case
    // name.
    if (!result.rows.isEmpty()) {
        for (int i = 0; i < result.columns.size(); ++i)
            row.insert(result.columns[i].name.toUpper(), result.rows.first().value(i));
    }
    return true;
}

void FillTablespaceChooser(QComboBox *chooser)
{
    Oracle::ResultSet rows;
    if (Core::MainDM->SelectRows(
            QStringLiteral("SELECT tablespace_name, contents FROM dba_tablespaces"), rows)) {
        for (const auto &row : std::as_const(rows.rows))
            chooser->addItem(row.value(0).toString(), row.value(1).toString());
    }
    // Filling an empty combo moves its index, so it is reset to none here and only then enabled; a
    // chooser's slot that ignores a disabled combo therefore sees only the administrator's choice.
    chooser->setCurrentIndex(-1);
    chooser->setEnabled(true);
}

QString ShowChosenKind(const QComboBox *chooser, QComboBox *kind, QCheckBox *autoextend)
{
    const QString contents = chooser->currentData().toString();
    kind->clear();
    kind->addItem(contents);
    // Files of an undo tablespace get no autoextension choice.
    autoextend->setEnabled(contents != QLatin1String("UNDO"));
    return contents;
}

void ShowSize(qint64 bytes, bool wholeUnit, QSpinBox *number, QComboBox *unit)
{
    int steps = 0;
    // wholeUnit picks the largest unit in which the size is whole; otherwise the size is divided
    // while above 1024 and cut to its whole part.
    double value = wholeUnit ? Core::ReduceSize(bytes, steps) : Core::ScaleSize(bytes, steps);
    for (; steps > 3; --steps)
        value *= 1024;
    // The spin box holds an int, so a larger value is clamped to INT_MAX.
    number->setValue(int(qMin<double>(value, INT_MAX)));
    // The step count is the unit's index: 0 bytes, 1 K, 2 M, 3 G.
    unit->setCurrentIndex(steps);
}

void SetUsageColouring(ListForms::VSTGrid &grid, int usageColumn,
                       const std::function<bool(double)> &critical)
{
    grid.vstModel().setStyleFunc(
        [usageColumn, critical](const ListForms::VSTModel &model, int node, int column, int role) {
            // Only the text colour is styled; every other role returns an invalid value so the
            // grid's defaults apply.
            if (role != Qt::ForegroundRole)
                return QVariant();
            // Checked before the status, so a red usage cell returns before the silver of an
            // offline row; a USED_PERCENT that does not parse as a number is never red.
            if (column == usageColumn) {
                bool ok = false;
                const double used =
                    ListForms::VSTGetNodeValue(model, node, QStringLiteral("USED_PERCENT"))
                        .toDouble(&ok);
                if (ok && critical(used))
                    return QVariant(QBrush(QColor(0xFF, 0x00, 0x00)));
            }
            if (ListForms::VSTValueText(ListForms::VSTGetNodeValue(
                    model, node, QStringLiteral("STATUS"))) == QLatin1String("OFFLINE"))
                return QVariant(QBrush(QColor(0xC0, 0xC0, 0xC0)));
            return QVariant();
        });
}

// ---- lists ----------------------------------------------------------------------------------

TStorListForm::TStorListForm(QWidget *parent)
    : TBaseForm(parent)
{
    // Both a selection change and a move of the current row re-evaluate the rules.
    connect(VST()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateRules(); });
    connect(VST()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateRules(); });
}

QString TStorListForm::FocusedValue(const QString &name) const
{
    return ListForms::VSTFocusedValue(*VST(), name);
}

QVector<QStringList> TStorListForm::SelectedValues(const QStringList &names) const
{
    QVector<QStringList> rows;
    for (int node : VST()->selectedNodes()) {
        QStringList values;
        for (const QString &name : names)
            values << ListForms::VSTValueText(
                ListForms::VSTGetNodeValue(VST()->vstModel(), node, name));
        rows << values;
    }
    return rows;
}

void TStorListForm::RefreshAndLocate(int column,
                                     const std::function<bool(const QString &)> &matches)
{
    // Refreshes first so the search runs over the reloaded rows; the selection is cleared so only
    // the located row stays marked, and with no match nothing is focused.
    actRefreshExecute();
    ListForms::VSTGrid *grid = VST();
    grid->selectionModel()->clearSelection();
    const ListForms::VSTModel &model = grid->vstModel();
    // Walks the rows in tree order and stops at the first match.
    for (int node : model.treeOrder()) {
        if (matches(ListForms::VSTValueText(model.nodeData(node).Values.value(column)))) {
            grid->focusNode(node);
            break;
        }
    }
    grid->setFocus();
    UpdateRules();
}

bool TStorListForm::actRefreshExecute()
{
    const bool loaded = TBaseForm::actRefreshExecute();
    // The rules follow the reloaded rows; the base form's result is passed on unchanged.
    UpdateRules();
    return loaded;
}

// ---- property dialogs -----------------------------------------------------------------------

TStorPropsDialog::TStorPropsDialog(bool createMode, QWidget *parent)
    : QDialog(parent)
    , m_createMode(createMode)
    , m_ok(new QPushButton(createMode ? QStringLiteral("Создать") : QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_apply(new QPushButton(QStringLiteral("Пременить"), this))
    , m_sql(new QPushButton(QStringLiteral("SQL"), this))
{
    m_ok->setDefault(true);
    m_sql->setEnabled(false);
    m_apply->setEnabled(false);
    // In create mode OK waits for the subclass to enable it, and Apply is hidden because the
    // object is created once; SQL and Apply start disabled until Changed.
    if (createMode) {
        m_ok->setEnabled(false);
        m_apply->hide();
    }
    connect(m_ok, &QPushButton::clicked, this, &TStorPropsDialog::btnOKClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &TStorPropsDialog::btnApplyClick);
    connect(m_sql, &QPushButton::clicked, this, &TStorPropsDialog::btnSQLClick);
}

void TStorPropsDialog::AddButtons(QBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    row->addWidget(m_sql);
    row->addStretch(1);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    row->addWidget(m_apply);
    layout->addLayout(row);
}

bool TStorPropsDialog::RunScript()
{
    const QStringList script = GenerateScript();
    // The count is reset for each run; the failing statements of this run alone decide the result.
    m_failures = 0;
    Core::MainDM->ExecScript(script, m_failures, false);
    // Marked as applied for any non-empty script, even when some statements failed.
    if (!script.isEmpty())
        m_applied = true;
    return m_failures == 0;
}

void TStorPropsDialog::btnOKClick()
{
    // Viewing with no pending change closes without running anything; create mode always runs the
    // script.
    if (!m_createMode && !m_apply->isEnabled()) {
        accept();
        return;
    }
    if (RunScript())
        accept();
}

void TStorPropsDialog::btnApplyClick()
{
    if (!RunScript())
        return;
    // Set around the reload so the edits it makes through Changed do not re-enable Apply and SQL.
    m_loading = true;
    ReloadPages();
    m_loading = false;
    m_sql->setEnabled(false);
    m_apply->setEnabled(false);
}

void TStorPropsDialog::btnSQLClick()
{
    QString text = GenerateScript().join(QLatin1Char('\n'));
    ListForms::EditSQLText(text, true);
}

void TStorPropsDialog::Changed()
{
    // Create mode never enables Apply, and edits made while loading are ignored.
    if (m_loading || m_createMode)
        return;
    m_apply->setEnabled(true);
    m_sql->setEnabled(true);
}

} // namespace Storage
