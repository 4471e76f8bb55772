#pragma once

#include "StorageCommon.h"

#include "listforms/ListQuery.h"
#include "listforms/QviValueList.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;

namespace ListForms {
class TFindFrame;
class VSTGrid;
} // namespace ListForms

namespace Storage {

// Creates a tablespace, or shows one and changes its status and files. The script turns the
// loaded state into the edited one; rows of the files grid carry their edit state.
class TStorTSPropsForm : public TStorPropsDialog
{
    Q_OBJECT

public:
    enum Page { pgGeneral, pgFiles };

    // name is the proposed name in create mode, the tablespace's name otherwise.
    TStorTSPropsForm(bool createMode, const QString &name, QWidget *parent = nullptr);

    // True when created without a failing statement; name is then the name used.
    static bool CreateTablespace(QString &name);
    // Whether a non-empty script was run while the dialog was open.
    static bool ShowProperties(const QString &name);

    QStringList GenerateScript() override;
    QStringList CreateScript();
    QStringList AlterScript();

    QTabWidget *pcMain() const { return m_pages; }
    QLineEdit *eTSName() const { return m_name; }
    QComboBox *cmbFileType() const { return m_fileType; }
    QComboBox *cmbTSType() const { return m_tsType; }
    QComboBox *cmbStatus() const { return m_status; }
    QComboBox *cmbSegSM() const { return m_segSM; }
    QComboBox *cmbBlockSize() const { return m_blockSize; }
    ListForms::VSTGrid *vstFiles() const { return m_files; }
    QLabel *lRowCount() const { return m_rowCount; }
    QLabel *lUpdateTime() const { return m_updateTime; }
    QMenu *pmFiles() const { return m_filesMenu; }
    QAction *actRefresh() const { return m_actRefresh; }
    QAction *actAddFile() const { return m_actAddFile; }
    QAction *actAddFileAs() const { return m_actAddFileAs; }
    QAction *actEditFile() const { return m_actEditFile; }
    QAction *actOnlineFile() const { return m_actOnline; }
    QAction *actOfflineFile() const { return m_actOffline; }
    QAction *actDeleteFile() const { return m_actDelete; }
    bool FilesLoaded() const { return m_filesLoaded; }

    void actAddFileExecute();
    void actAddFileAsExecute();
    void actEditFileExecute();
    void actDeleteFileExecute();
    void actOnlineFileExecute();
    void actOfflineFileExecute();
    void actRefreshExecute();
    void UpdateFileActions();

protected:
    void ReloadPages() override;

private:
    void createGeneralPage();
    void createFilesPage();
    void loadGeneralPage();
    void loadFilesPage();
    void kindChosen();
    void EvaluateButtons();
    QString kind() const;
    QString keyword() const;
    QString dbBlockSizeText();
    // Adds a file row, or shows a deleted one of the same name again.
    void addFileRow(const QStringList &names, const QString &fileName, qint64 bytes,
                    bool autoextend, bool offline, bool reuse, bool likeOther);
    void setFilesStatus(const QString &status);
    QStringList rowNames() const;
    QVector<int> visibleRows() const;
    int findRow(const QString &fileName) const;

    QString m_tsName;
    QTabWidget *m_pages;
    QLineEdit *m_name;
    QComboBox *m_fileType;
    QComboBox *m_tsType;
    QComboBox *m_status;
    QComboBox *m_segSM;
    QComboBox *m_blockSize;
    ListForms::VSTGrid *m_files;
    ListForms::TFindFrame *m_find;
    QLabel *m_rowCount;
    QLabel *m_updateTime;
    QLabel *m_updateSeparator;
    QMenu *m_filesMenu;
    QAction *m_actRefresh;
    QAction *m_actAddFile;
    QAction *m_actAddFileAs;
    QAction *m_actEditFile;
    QAction *m_actOnline;
    QAction *m_actOffline;
    QAction *m_actDelete;
    ListForms::ListQuery m_filesQuery;
    ListForms::TQviValueList m_remembered;
    bool m_filesLoaded = false;
};

} // namespace Storage
