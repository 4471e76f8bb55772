#pragma once

#include "StorageCommon.h"

namespace Core {
class TMainForm;
}

namespace Storage {

// The tablespaces with their usage: online and offline, rename, shrink of a temporary
// tablespace, coalesce, drop, and the properties and create dialogs.
class TStorTSForm : public TStorListForm
{
    Q_OBJECT

public:
    explicit TStorTSForm(QWidget *parent = nullptr);

    // Activates the tab of the caption, or opens the list; nullptr when no new list opened.
    static TStorTSForm *Open(int formId, const QString &caption, const QString &formKey);

    QAction *actCreateTablespace() const { return m_create; }
    QAction *actDrop() const { return m_drop; }
    QAction *actProperties() const { return m_properties; }
    QAction *actOnline() const { return m_online; }
    QAction *actOffline() const { return m_offline; }
    QAction *actShrink() const { return m_shrink; }
    QAction *actCoalesce() const { return m_coalesce; }
    QAction *actRename() const { return m_rename; }

    void actCreateTablespaceExecute();
    void actDropExecute();
    void actPropertiesExecute();
    void actRenameExecute();
    // Online, offline, shrink and coalesce: one question, one statement, then a refresh.
    void ConfirmedAction(QAction *action);

protected:
    void UpdateRules() override;
    void VSTNodeDblClick(int node) override;

private:
    QAction *m_create;
    QAction *m_drop;
    QAction *m_properties;
    QAction *m_online;
    QAction *m_offline;
    QAction *m_shrink;
    QAction *m_coalesce;
    QAction *m_rename;
};

// Installs the main window's openers of the storage lists and the undo overview.
void RegisterStorageForms(Core::TMainForm &mainForm);

} // namespace Storage
