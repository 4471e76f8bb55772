#pragma once

#include "VSTModel.h"

#include <QTreeView>

namespace ListForms {

// The grid of every list and property dialog: a QTreeView over its own VSTModel, with the
// catalogue's columns, full-row multi-selection and header sorting.
class VSTGrid : public QTreeView
{
    Q_OBJECT

public:
    explicit VSTGrid(QWidget *parent = nullptr);

    VSTModel &vstModel() const { return *m_model; }

    // Replaces the columns; each takes its Width and Visible flag.
    void setColumns(const QVector<TVSTColumn> &columns);
    int columnWidthOf(int column) const;
    void setColumnWidthOf(int column, int width);
    void setColumnVisible(int column, bool visible);

    // Flat lists hide the tree decoration; trees show it.
    void setTreeLook(bool tree);

    int focusedNode() const;
    // Makes the node current and the only selected row.
    void focusNode(int node);
    // Selected shown nodes in tree order.
    QVector<int> selectedNodes() const;
    int selectedCount() const;
    void selectAllShown();

    // On by default: a left click on a header sorts by that column.
    void setHeaderSortEnabled(bool enabled) { m_headerSort = enabled; }

    // The width that fits the column's content, over the rows the header's precision allows.
    int sizeHintForColumn(int column) const override;

signals:
    // The user finished dragging a column's width.
    void columnWidthTracked(int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncHeader();
    void onSectionResized(int column, int oldSize, int newSize);

    VSTModel *m_model;
    bool m_headerSort = true;
    bool m_syncingHeader = false;
    bool m_userTracking = false;
    QList<int> m_trackedColumns;
};

} // namespace ListForms
