#pragma once

#include "listforms/BaseForm.h"

#include <QDateTime>

namespace Audit {

// The audit trail for a period in one of five views: the whole trail (form 1003), statements
// (1004), sessions (1005, 1008 before release 9), access (1006) and objects (1007). Failed
// records are red; a record opens in its dialog and records can be deleted.
class TAudViewForm : public ListForms::TBaseForm
{
    Q_OBJECT

public:
    explicit TAudViewForm(QWidget *parent = nullptr);

    // Activates the tab of the caption, or opens the list for today, without rows until the
    // first refresh; nullptr when no new list opened.
    static TAudViewForm *Open(int formId, const QString &caption, const QString &formKey);

    QDateTime PeriodStart() const;
    QDateTime PeriodEnd() const;
    void SetPeriod(const QDateTime &start, const QDateTime &end);

    QAction *actProperties() const { return m_actProperties; }
    QAction *actDelete() const { return m_actDelete; }
    QAction *actSetPeriod() const { return m_actSetPeriod; }

    // Loads the rows only while the list is shown.
    bool actRefreshExecute() override;
    void actPropertiesExecute();
    void actDeleteExecute();
    void actSetPeriodExecute();

protected:
    void VSTNodeDblClick(int node) override;

private:
    QString nodeValue(int node, const QString &name) const;

    QAction *m_actProperties;
    QAction *m_actDelete;
    QAction *m_actSetPeriod;
};

} // namespace Audit
