/*
 * Shows the undo configuration as a read-only tree in a main-window tab. The tree holds the
 * undo_management, undo_retention and undo_tablespace parameters, the tablespace's size and use,
 * and its extents grouped by state. Open reuses an existing tab or creates the form, loads two
 * catalog queries into it and fills it once. actRefreshExecute rebuilds the whole tree from the
 * server each time. The init-parameters action opens TUndoInitParamsForm and refreshes only when
 * that dialog was accepted.
 */
#include "UndoForm.h"

#include "UndoInitParamsForm.h"

#include "core/DialogForm.h"
#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "core/MenuButton.h"
#include "listforms/CatalogReads.h"
#include "listforms/VSTUtils.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Storage {

namespace {

// Serves both as the window title and as the key Open passes to ActivateTab, so an open tab is
// found by this text.
const QString Caption = QStringLiteral("Отмена");

// Builds a row with the four columns caption, value, extra and name; a null parent makes it a
// top-level row of the tree.
QTreeWidgetItem *item(QTreeWidgetItem *parent, QTreeWidget *tree, const QString &caption,
                      const QString &value, const QString &extra, const QString &name)
{
    const QStringList texts = {caption, value, extra, name};
    return parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(tree, texts);
}

// Any state other than the three known ones, in any letter case, is shown as received.
QString extentCaption(const QString &state)
{
    const QString upper = state.toUpper();
    if (upper == QLatin1String("ACTIVE"))
        return QStringLiteral("Активные");
    if (upper == QLatin1String("UNEXPIRED"))
        return QStringLiteral("Неистёкшие");
    if (upper == QLatin1String("EXPIRED"))
        return QStringLiteral("Истёкшие");
    return state;
}

} // namespace

bool UndoIsAuto(const QString &management)
{
    // An empty value, which is also what actRefreshExecute passes after a failed read, is decided
    // by the connected server's version.
    if (management.isEmpty())
        return Core::MainDM->ServerVersion >= 1100000000;
    return management.toUpper() == QLatin1String("AUTO");
}

TUndoForm::TUndoForm(QWidget *parent)
    : QWidget(parent)
    , m_tree(new QTreeWidget(this))
    , m_updateTime(new QLabel(QStringLiteral("Обновление: "), this))
    , m_actions(new QMenu(this))
    , m_actRefresh(new QAction(style()->standardIcon(QStyle::SP_BrowserReload),
                               QStringLiteral("Обновить"), this))
    , m_actInitParams(new QAction(QStringLiteral("Изменить параметры инициализации..."), this))
{
    setWindowTitle(Caption);
    m_actRefresh->setToolTip(QStringLiteral("Обновление"));
    m_actRefresh->setShortcut(QKeySequence::Refresh);
    m_actRefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_actRefresh);
    m_actInitParams->setToolTip(QStringLiteral("Изменить параметры инициализации отмены (UNDO)"));
    m_actions->addAction(m_actInitParams);
    connect(m_actRefresh, &QAction::triggered, this, &TUndoForm::actRefreshExecute);
    connect(m_actInitParams, &QAction::triggered, this, &TUndoForm::actInitParamsExecute);

    m_tree->setColumnCount(4);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);

    auto *refresh = new QToolButton(this);
    refresh->setDefaultAction(m_actRefresh);
    refresh->setAutoRaise(true);
    Core::LayOutSummaryTab(
        this, {refresh, Core::MenuButton(QStringLiteral("Действия"), m_actions, this)}, m_tree,
        m_updateTime);
}

TUndoForm *TUndoForm::Open()
{
    if (Core::MainForm && Core::MainForm->ActivateTab(Caption))
        return nullptr;
    auto *form = new TUndoForm;
    try {
        ListForms::TCatalogReads catalog = ListForms::AppCatalog();
        form->m_sizeSql = catalog.GetDataSetText(1075);
        catalog.PrepareDataSet(1076, form->m_extents);
    } catch (const std::exception &e) {
        // On a catalog failure the half-built form is deleted and nullptr returned, so no empty
        // tab appears.
        Core::ShowError(QString::fromUtf8(e.what()));
        delete form;
        return nullptr;
    }
    // The tree is filled before the form is shown, either in a tab of the main window or, without
    // one, as a top-level window.
    form->actRefreshExecute();
    if (Core::MainForm)
        Core::MainForm->ShowInTab(form);
    else
        form->show();
    return form;
}

void TUndoForm::actRefreshExecute()
{
    // Each refresh starts from an empty tree, so rows never pile up.
    m_tree->clear();
    Core::TMainDM &dm = *Core::MainDM;
    QString management;
    QString retention;
    QString tablespace;
    try {
        management = dm.GetParamValue(QStringLiteral("undo_management")).toString();
        retention = dm.GetParamValue(QStringLiteral("undo_retention")).toString();
        tablespace = dm.GetParamValue(QStringLiteral("undo_tablespace")).toString();
    } catch (const Oracle::OracleError &e) {
        // A failed read is reported and the tree is still built from what was read; unread values
        // show as the version default, a zero retention and an empty tablespace.
        Core::ShowError(e.text());
    }
    item(nullptr, m_tree, QStringLiteral("Управление"),
         UndoIsAuto(management) ? QStringLiteral("Автоматическое") : QStringLiteral("Ручное"),
         QString(), QStringLiteral("UNDO_MANAGEMENT"));
    item(nullptr, m_tree, QStringLiteral("Удержание"),
         Core::FormatIntervalSec(retention.toLongLong()), QString(),
         QStringLiteral("UNDO_RETENTION"));
    // A parent row with no value; the tablespace row and the size rows hang under it.
    QTreeWidgetItem *storage =
        item(nullptr, m_tree, QStringLiteral("Хранение"), QString(), QString(), QString());
    item(storage, m_tree, QStringLiteral("Табличное пространство"), tablespace, QString(),
         QStringLiteral("UNDO_TABLESPACE"));
    // With no undo tablespace set, neither the size nor the extents are queried.
    if (!tablespace.isEmpty()) {
        QVariant size;
        if (dm.SelectValueParams(m_sizeSql, {tablespace}, size)) {
            const QVariantList values = size.toList();
            // The size rows appear only when the query gave at least three values and the first is
            // not null; values[2] goes in the extra column with a percent sign.
            if (values.size() >= 3 && values.first().isValid()) {
                item(storage, m_tree, QStringLiteral("Размер"), Core::FormatSize(values[0]),
                     QString(), QString());
                item(storage, m_tree, QStringLiteral("Занято"), Core::FormatSize(values[1]),
                     ListForms::VSTValueText(values[2]) + QLatin1Char('%'), QString());
            }
        }
        // The extents query gets the tablespace through its parameter named 1, when it has one,
        // and runs on the main session.
        if (ListForms::TQueryParam *param = m_extents.findParam(QStringLiteral("1")))
            param->Value = tablespace;
        m_extents.setSession(dm.ucMain());
        try {
            const Oracle::ResultSet rows = m_extents.open();
            // The Экстенты parent is created only after the query succeeds, so a failure leaves no
            // empty group.
            QTreeWidgetItem *extents =
                item(nullptr, m_tree, QStringLiteral("Экстенты"), QString(), QString(), QString());
            for (const auto &row : rows.rows) {
                const QString state = row.value(0).toString();
                // Each row gives the state, a size and a third value; the raw state also fills the
                // name column.
                item(extents, m_tree, extentCaption(state), Core::FormatSize(row.value(1)),
                     ListForms::VSTValueText(row.value(2)), state);
            }
        } catch (const Oracle::OracleError &e) {
            Core::ShowError(e.text());
        }
    }
    m_tree->expandAll();
    // Columns are sized after expandAll so that nested rows count toward the widths.
    for (int column = 0; column < m_tree->columnCount(); ++column)
        m_tree->resizeColumnToContents(column);
    m_updateTime->setText(
        Core::UpdateTimeText());
}

void TUndoForm::actInitParamsExecute()
{
    // The tree is rebuilt only when the dialog closed as accepted.
    if (TUndoInitParamsForm::Change())
        actRefreshExecute();
}

} // namespace Storage
