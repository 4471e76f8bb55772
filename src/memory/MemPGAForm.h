#pragma once

#include "MemoryForm.h"

#include "listforms/ListQuery.h"

namespace ListForms {
class VSTGrid;
}

namespace Memory {

// The PGA in a tab: the server's PGA statistics and the SQL work-area histogram.
class TMemPGAForm : public TMemoryForm
{
    Q_OBJECT

public:
    explicit TMemPGAForm(QWidget *parent = nullptr);

    // Activates the "PGA" tab, or opens the form in a new one; nullptr when no new form opened.
    static TMemPGAForm *Open();

    void actInitParamsExecute() override;

    ListForms::VSTGrid *vstPgaStat() const { return m_stats; }
    ListForms::VSTGrid *vstSqlWAH() const { return m_workAreas; }

protected:
    void Prepare() override;
    void Reload() override;

private:
    void showStatistics();

    ListForms::VSTGrid *m_stats;
    ListForms::VSTGrid *m_workAreas;
    ListForms::ListQuery uqPgaStat;
    ListForms::ListQuery uqSqlWAH;
};

} // namespace Memory
