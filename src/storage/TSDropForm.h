#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace Storage {

// Asks how to drop tablespaces: with their contents, with or without their files, with the
// foreign keys that point into them. The clauses a release lacks stay disabled.
class TTSDropForm : public QDialog
{
    Q_OBJECT

public:
    // serverVersion decides which clauses are offered; names are the tablespaces to drop.
    TTSDropForm(qint32 serverVersion, const QStringList &names, QWidget *parent = nullptr);

    QCheckBox *chkContents() const { return m_contents; }
    QCheckBox *chkFiles() const { return m_files; }
    QRadioButton *rbDropFiles() const { return m_dropFiles; }
    QRadioButton *rbKeepFiles() const { return m_keepFiles; }
    QCheckBox *chkConstraints() const { return m_constraints; }
    QPushButton *btnDrop() const { return m_drop; }
    QPushButton *btnCancel() const { return m_cancel; }

    // The statement for one tablespace with the options chosen.
    QString DropStatement(const QString &name) const;

private:
    void chkContentsClick();
    void chkFilesClick();

    qint32 m_version;
    QCheckBox *m_contents;
    QCheckBox *m_files;
    QRadioButton *m_dropFiles;
    QRadioButton *m_keepFiles;
    QCheckBox *m_constraints;
    QPushButton *m_drop;
    QPushButton *m_cancel;
};

} // namespace Storage
