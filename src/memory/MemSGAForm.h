#pragma once

#include "MemoryForm.h"

#include "listforms/ListQuery.h"

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace ListForms {
class VSTGrid;
}

namespace Memory {

// One row of v$sgastat.
struct TSgaStatRow
{
    QString pool; // empty for the rows outside the pools
    QString name;
    qint64 bytes = 0;
};

// Hangs the rows under the root ("Размер SGA"): the rows without a pool directly, the others
// under one row per pool, however the server ordered them, in a row "Переменный раздел".
// A pool row shows its total and how much of it is taken ("Занято: 85%"; nothing for an empty
// pool). Each caption is the translation of the server's name, the name itself beside it when
// they differ. Sets the root's size to the grand total.
void FillSgaStat(QTreeWidgetItem *root, const QVector<TSgaStatRow> &rows,
                 const std::function<QString(const QString &)> &translate);

// The SGA in a tab: a tree of the pools and their usage with the memory settings, and from
// release 9 the dynamic components and their resize operations.
class TMemSGAForm : public TMemoryForm
{
    Q_OBJECT

public:
    explicit TMemSGAForm(QWidget *parent = nullptr);

    // Activates the "SGA" tab, or opens the form in a new one; nullptr when no new form opened.
    static TMemSGAForm *Open();

    void actInitParamsExecute() override;

    QTreeWidget *vstSgaStat() const { return m_tree; }
    ListForms::VSTGrid *vstSgaDynComps() const { return m_dynComps; }
    ListForms::VSTGrid *vstSgaResizeOps() const { return m_resizeOps; }

protected:
    void Prepare() override;
    void Reload() override;

private:
    void fillTree();
    void addManagement();
    void fitTree();

    QTreeWidget *m_tree;
    ListForms::VSTGrid *m_dynComps;
    ListForms::VSTGrid *m_resizeOps;
    ListForms::ListQuery uqDynComps;
    ListForms::ListQuery uqResizeOps;
};

} // namespace Memory
