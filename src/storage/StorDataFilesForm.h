#pragma once

#include "StorageCommon.h"

namespace Storage {

// Every data file and temp file with its usage: online, offline (also for drop), recover,
// drop, add a file (empty or modelled on the selected one), and the file's properties.
class TStorDataFilesForm : public TStorListForm
{
    Q_OBJECT

public:
    explicit TStorDataFilesForm(QWidget *parent = nullptr);

    // Activates the tab of the caption, or opens the list; nullptr when no new list opened.
    static TStorDataFilesForm *Open(int formId, const QString &caption, const QString &formKey);

    QAction *actAddFile() const { return m_addFile; }
    QAction *actAddNewFileAs() const { return m_addFileAs; }
    QAction *actOnline() const { return m_online; }
    QAction *actOffline() const { return m_offline; }
    QAction *actOfflineForDrop() const { return m_offlineForDrop; }
    QAction *actRecover() const { return m_recover; }
    QAction *actDropFile() const { return m_dropFile; }
    QAction *actProperties() const { return m_properties; }

    void actAddFileExecute();
    void actAddNewFileAsExecute();
    void actPropertiesExecute();
    // Online, offline, offline for drop, recover and drop: one question, one statement per
    // selected row, then a refresh.
    void ConfirmedAction(QAction *action);

protected:
    void UpdateRules() override;
    void VSTNodeDblClick(int node) override;

private:
    QString statementFor(QAction *action, const QStringList &row) const;
    void locate(const QString &fileName);

    QAction *m_addFile;
    QAction *m_addFileAs;
    QAction *m_online;
    QAction *m_offline;
    QAction *m_offlineForDrop;
    QAction *m_recover;
    QAction *m_dropFile;
    QAction *m_properties;
};

} // namespace Storage
