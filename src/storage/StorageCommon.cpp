#include "StorageCommon.h"

#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/SqlQuote.h"
#include "listforms/SqlEditForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QBoxLayout>
#include <QBrush>
#include <QItemSelectionModel>
#include <QPushButton>

namespace Storage {

QString FileKeyword(const QString &contents)
{
    return contents == QLatin1String("TEMPORARY") ? QStringLiteral("TEMPFILE")
                                                  : QStringLiteral("DATAFILE");
}

QString SizeText(qint64 bytes)
{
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
        return what + QStringLiteral(" <font color=red>") + name + QStringLiteral("</font> ");
    return plural;
}

void SetUsageColouring(ListForms::VSTGrid &grid, int usageColumn,
                       const std::function<bool(double)> &critical)
{
    grid.vstModel().setStyleFunc(
        [usageColumn, critical](const ListForms::VSTModel &model, int node, int column, int role) {
            if (role != Qt::ForegroundRole)
                return QVariant();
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
    connect(VST()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateRules(); });
    connect(VST()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateRules(); });
}

QString TStorListForm::FocusedValue(const QString &name) const
{
    const int node = VST()->focusedNode();
    return node < 0
               ? QString()
               : ListForms::VSTValueText(ListForms::VSTGetNodeValue(VST()->vstModel(), node, name));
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
    actRefreshExecute();
    ListForms::VSTGrid *grid = VST();
    grid->selectionModel()->clearSelection();
    const ListForms::VSTModel &model = grid->vstModel();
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
    m_failures = 0;
    Core::MainDM->ExecScript(script, m_failures, false);
    if (!script.isEmpty())
        m_applied = true;
    return m_failures == 0;
}

void TStorPropsDialog::btnOKClick()
{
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
    if (m_loading || m_createMode)
        return;
    m_apply->setEnabled(true);
    m_sql->setEnabled(true);
}

} // namespace Storage
