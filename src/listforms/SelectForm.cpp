#include "SelectForm.h"

#include "FindFrame.h"
#include "VSTUtils.h"

#include "core/DialogButtons.h"
#include "core/MainDM.h"
#include "core/Modal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ListForms {

namespace {

struct KindTexts
{
    int formId;
    const char *column;
    // The wordings for counts ending in 1, in 2 to 4, and all others.
    const char *one;
    const char *few;
    const char *many;
};

const KindTexts &textsOf(TSelectKind kind)
{
    static const KindTexts texts[] = {
        {0, "", "", "", ""},
        {1041, "ROLE", "Выбрана %1 роль", "Выбрано %1 роли", "Выбрано %1 ролей"},
        {1042, "NAME", "Выбрана %1 привилегия", "Выбрано %1 привилегии",
         "Выбрано %1 привилегий"},
        {1043, "USERNAME", "Выбран %1 пользователь", "Выбрано %1 пользователя",
         "Выбрано %1 пользователей"},
        {1044, "CONSUMER_GROUP", "Выбрана %1 группа", "Выбрано %1 группы", "Выбрано %1 групп"},
    };
    return texts[int(kind)];
}

bool pickRows(TSelectKind kind, QStringList &list)
{
    TSelectForm form(kind, QApplication::activeWindow());
    form.Load(SelectKindFormId(kind));
    if (Core::execModal(form) != QDialog::Accepted)
        return false;
    list += form.SelectedValues(SelectKindColumn(kind));
    return true;
}

} // namespace

int SelectKindFormId(TSelectKind kind)
{
    return textsOf(kind).formId;
}

QString SelectKindColumn(TSelectKind kind)
{
    return QString::fromLatin1(textsOf(kind).column);
}

QString SelectedCountText(TSelectKind kind, int count)
{
    const KindTexts &texts = textsOf(kind);
    const int lastDigit = count % 10;
    const char *wording = texts.many;
    if (count < 11 || count > 20) {
        if (lastDigit == 1)
            wording = texts.one;
        else if (lastDigit >= 2 && lastDigit <= 4)
            wording = texts.few;
    }
    return QString::fromUtf8(wording).arg(count);
}

bool FillGrid(const QString &sql, const TQueryParams &params, bool readOnly,
              TFindFrame *findFrame, VSTGrid &grid)
{
    ListQuery query(Core::MainDM->ucMain());
    query.setSql(sql);
    for (const TQueryParam &param : params)
        query.addParam(param.Name, param.DataType, param.Value);
    return VSTFillFromQuery(query, grid, findFrame, readOnly);
}

TSelectForm::TSelectForm(TSelectKind kind, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_findFrame(new TFindFrame(this))
    , m_grid(new VSTGrid(this))
    , m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("SelectForm"));
    setWindowTitle(QStringLiteral("Выбор: "));
    setSizeGripEnabled(true);
    resize(520, 440);

    m_grid->setObjectName(QStringLiteral("VST"));
    m_grid->setSelectionMode(kind == TSelectKind::OneRow ? QAbstractItemView::SingleSelection
                                                         : QAbstractItemView::ExtendedSelection);
    m_count->setObjectName(QStringLiteral("lCount"));
    m_count->setVisible(kind != TSelectKind::OneRow);

    const Core::DialogButtons buttons =
        Core::CreateDialogButtons(this, QStringLiteral("Выбрать"));
    m_select = buttons.accept;
    m_cancel = buttons.cancel;
    m_select->setEnabled(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_count, 1);
    bottom->addWidget(buttons.box);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_findFrame);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(&m_grid->vstModel(), &VSTModel::updateEnded, this, [this] {
        VSTAutoFitColumns(*m_grid, false);
        updateSelectButton();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        updateCounter();
        updateSelectButton();
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_grid->selectedCount() > 0)
            accept();
    });
    m_grid->setFocus();
}

bool TSelectForm::Load(int formId, const QVariantList *paramValues)
{
    TCatalogReads catalog = AppCatalog();
    catalog.GetFormCaption(formId, this);
    TQueryParams params;
    const QString sql = catalog.SetupGridSQLParams(formId, 1, m_findFrame, *m_grid, params);
    if (paramValues) {
        for (qsizetype i = 0; i < params.size() && i < paramValues->size(); ++i)
            params[i].Value = paramValues->at(i);
    }
    // The sort column is set before the rows come, so the load sorts them once.
    m_grid->vstModel().sortBy(0, Qt::AscendingOrder);
    m_grid->header()->setSortIndicator(0, Qt::AscendingOrder);
    fitWidthToColumns();
    return FillGrid(sql, params, true, m_findFrame, *m_grid);
}

// Wide enough for the catalogue's columns, within reason.
void TSelectForm::fitWidthToColumns()
{
    constexpr int MaximumWidth = 1000;
    int columns = 0;
    for (const TVSTColumn &column : m_grid->vstModel().columns()) {
        if (column.Visible)
            columns += column.Width;
    }
    const QMargins margins = layout()->contentsMargins();
    const int wanted = columns + m_grid->verticalScrollBar()->sizeHint().width()
                       + 2 * m_grid->frameWidth() + margins.left() + margins.right();
    if (wanted > width())
        resize(std::min(wanted, MaximumWidth), height());
}

int TSelectForm::FocusedNode() const
{
    const int node = m_grid->focusedNode();
    return node >= 0 && m_grid->vstModel().isNodeShown(node) ? node : -1;
}

QVariant TSelectForm::FocusedValue(const QString &column) const
{
    return VSTGetNodeValue(m_grid->vstModel(), FocusedNode(), column);
}

QStringList TSelectForm::SelectedValues(const QString &column) const
{
    QStringList values;
    for (int node : m_grid->selectedNodes())
        values.append(VSTGetNodeValue(m_grid->vstModel(), node, column).toString());
    return values;
}

void TSelectForm::updateSelectButton()
{
    m_select->setEnabled(m_grid->vstModel().shownCount() > 0 && m_grid->selectedCount() > 0);
}

void TSelectForm::updateCounter()
{
    if (m_kind != TSelectKind::OneRow)
        m_count->setText(SelectedCountText(m_kind, int(m_grid->selectedNodes().size())));
}

bool PickValue(int formId, const QVariantList &paramValues, const QString &column,
               QVariant &value)
{
    TSelectForm form(TSelectKind::OneRow, QApplication::activeWindow());
    form.Load(formId, &paramValues);
    if (Core::execModal(form) != QDialog::Accepted)
        return false;
    if (form.FocusedNode() < 0)
        return false;
    value = form.FocusedValue(column);
    return true;
}

bool PickRoles(QStringList &list)
{
    return pickRows(TSelectKind::Roles, list);
}

bool PickSysPrivs(QStringList &list)
{
    return pickRows(TSelectKind::SysPrivs, list);
}

bool PickUsers(QStringList &list)
{
    return pickRows(TSelectKind::Users, list);
}

bool PickConsumerGroups(QStringList &list)
{
    return pickRows(TSelectKind::ConsumerGroups, list);
}

QString PickUser(const QString &caption)
{
    TSelectForm form(TSelectKind::OneRow, QApplication::activeWindow());
    form.Load(SelectKindFormId(TSelectKind::Users));
    form.setWindowTitle(caption);
    if (Core::execModal(form) != QDialog::Accepted)
        return QString();
    return form.FocusedValue(SelectKindColumn(TSelectKind::Users)).toString();
}

} // namespace ListForms
