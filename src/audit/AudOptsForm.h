#pragma once

#include "listforms/BaseForm.h"

namespace Audit {

// The audit options in force: statement options (form 1009), privilege options (1010) or object
// options (1011, 1012 before release 10); adds, changes and removes them with AUDIT and
// NOAUDIT.
class TAudOptsForm : public ListForms::TBaseForm
{
    Q_OBJECT

public:
    enum Variant { Statements, Privileges, Objects };

    explicit TAudOptsForm(QWidget *parent = nullptr);

    // Activates the tab of the caption, or opens the list; nullptr when no new list opened.
    static TAudOptsForm *Open(int formId, const QString &caption, const QString &formKey);

    Variant FormVariant() const;
    const QStringList &PrivilegeNames() const { return m_privileges; }

    QAction *actAdd() const { return m_actAdd; }
    QAction *actEdit() const { return m_actEdit; }
    QAction *actDelete() const { return m_actDelete; }

    void actAddExecute();
    void actEditExecute();
    void actDeleteExecute();

protected:
    void VSTNodeDblClick(int node) override;

private:
    QString focusedValue(const QString &name) const;
    QString nodeValue(int node, const QString &name) const;
    // Runs each statement; whether any of them ran.
    static bool run(const QStringList &statements);
    void editObject();
    void focusOption(const QString &option);

    QAction *m_actAdd;
    QAction *m_actEdit;
    QAction *m_actDelete;
    QStringList m_privileges;
};

} // namespace Audit
