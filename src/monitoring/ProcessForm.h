#pragma once

#include "listforms/BaseForm.h"

class QLabel;

namespace Monitoring {

// The server's processes with their memory, filtered by process type; opens the properties of
// the session a process serves.
class TProcessForm : public ListForms::TBaseForm
{
    Q_OBJECT

public:
    explicit TProcessForm(QWidget *parent = nullptr);

    // Activates the tab of the caption, or opens the list; nullptr when no new list opened.
    static TProcessForm *Open(int formId, const QString &caption, const QString &formKey);

    int TypeIndex() const { return m_type->Index(); }
    // Checks a type item and refreshes with its pattern, as a click on it does.
    void SelectType(int index);

    QMenu *miProcessType() const { return m_type->Menu(); }
    QAction *TypeItem(int index) const { return m_type->Item(index); }
    QLabel *lProcess() const { return m_processLabel; }
    QAction *actSessProps() const { return m_actSessProps; }

    bool actRefreshExecute() override;
    void actSessPropsExecute();

protected:
    void VSTNodeDblClick(int node) override;

private:
    void updateSessPropsAction();

    QAction *m_actSessProps;
    ListForms::TChoiceMenu *m_type;
    QLabel *m_processLabel;
};

} // namespace Monitoring
