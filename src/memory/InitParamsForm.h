#pragma once

#include "listforms/BaseForm.h"

namespace Core {
class TMainForm;
}

namespace Memory {

// The text of the server's numeric parameter type: "Boolean", "String", ...; empty for a code
// the table does not know.
QString ParamTypeText(int type);

// The ordinary or the hidden initialization parameters; opens one parameter's properties.
class TInitParamsForm : public ListForms::TBaseForm
{
    Q_OBJECT

public:
    explicit TInitParamsForm(QWidget *parent = nullptr);

    // Activates the tab of the caption, or opens the list; nullptr when no new list opened.
    static TInitParamsForm *Open(int formId, const QString &caption, const QString &formKey);

    // The list of hidden parameters (catalogue forms 1031 and 1061).
    bool IsHidden() const;
    QAction *actProperties() const { return m_actProperties; }
    void actPropertiesExecute();

protected:
    void VSTNodeDblClick(int node) override;

private:
    QAction *m_actProperties;
};

// Installs the main window's openers of the parameter lists, the SGA and the PGA.
void RegisterMemoryForms(Core::TMainForm &mainForm);

} // namespace Memory
