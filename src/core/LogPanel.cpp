#include "LogPanel.h"

#include "OperationLog.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace Core {

namespace {

class LogModel : public QAbstractTableModel
{
public:
    LogModel(OperationLog &log, QObject *parent)
        : QAbstractTableModel(parent)
        , m_log(log)
    {
        connect(&m_log, &OperationLog::entriesAboutToBeAdded, this,
                [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
        connect(&m_log, &OperationLog::entriesAdded, this, [this] { endInsertRows(); });
    }

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_log.entries().size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_log.entries().size())
            return QVariant();
        const LogEntry &entry = m_log.entries().at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return index.column() == 0 ? entry.stamp : entry.text;
        case Qt::ForegroundRole:
            return OperationLog::isErrorEntry(entry) ? QVariant(QColor(Qt::red))
                                                     : QVariant(QColor(Qt::black));
        default:
            return QVariant();
        }
    }

private:
    OperationLog &m_log;
};

} // namespace

LogPanel::LogPanel(OperationLog &log, QWidget *parent)
    : QWidget(parent)
    , m_log(log)
    , m_list(new QTreeView(this))
    , m_copyAction(new QAction(QStringLiteral("Копировать"), this))
{
    setObjectName(QStringLiteral("LogPanel"));
    setMinimumHeight(50);

    auto *title = new QWidget(this);
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(new QLabel(QStringLiteral(" Журнал"), title), 1);
    auto *closeButton = new QToolButton(title);
    closeButton->setText(QStringLiteral("X"));
    closeButton->setToolTip(QStringLiteral("Закрыть панель \"Журал\""));
    closeButton->setAutoRaise(true);
    titleLayout->addWidget(closeButton);
    connect(closeButton, &QToolButton::clicked, this, &LogPanel::closeRequested);

    m_list->setObjectName(QStringLiteral("lvLog"));
    m_list->setModel(new LogModel(m_log, m_list));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    m_list->setPalette(palette);
    m_list->header()->setStretchLastSection(true);
    // 115 pixels hold a Russian stamp at Tahoma 8; longer locale formats or a substitute font get
    // what a stamp of theirs needs.
    const QString sampleStamp =
        OperationLog::StampText(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)));
    m_list->setColumnWidth(
        0, std::max(115, QFontMetrics(m_list->font()).horizontalAdvance(sampleStamp) + 12));

    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->addAction(m_copyAction);
    m_copyAction->setEnabled(false);
    connect(m_copyAction, &QAction::triggered, this, &LogPanel::copySelection);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LogPanel::updateCopyAction);
    // The newest entries stay in view.
    connect(&m_log, &OperationLog::entriesAdded, m_list, &QTreeView::scrollToBottom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(m_list, 1);
}

void LogPanel::copySelection()
{
    QList<int> rows;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows << index.row();
    if (!rows.isEmpty())
        QGuiApplication::clipboard()->setText(m_log.copyText(rows));
}

void LogPanel::updateCopyAction()
{
    m_copyAction->setEnabled(m_list->selectionModel()->hasSelection());
}

} // namespace Core
