#pragma once

#include "StorageCommon.h"

#include "listforms/QviValueList.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace Storage {

// The statements that add one file to a tablespace (and take it offline when asked), in the
// script convention. An undo tablespace's files get no AUTOEXTEND clause.
QStringList AddFileScript(const QString &tablespace, const QString &kind, const QString &fileName,
                          const QString &sizeText, bool reuse, bool autoextend, bool offline);

// Creates one file in a chosen tablespace, or shows one file and changes its name, size,
// autoextension and status.
class TStorFilePropsForm : public TStorPropsDialog
{
    Q_OBJECT

public:
    TStorFilePropsForm(bool createMode, QWidget *parent = nullptr);

    // True when created without a failing statement; fileName is then the name used.
    static bool NewFile(QString &fileName);
    // Whether a non-empty script was run while the dialog was open.
    static bool Properties(qint64 fileId, const QString &fileName, const QString &kind);

    QStringList GenerateScript() override;

    QLineEdit *eFileName() const { return m_fileName; }
    QSpinBox *dseSize() const { return m_size; }
    QComboBox *cmbSizeDim() const { return m_sizeDim; }
    QCheckBox *cbAutoextend() const { return m_autoextend; }
    QCheckBox *cbReuse() const { return m_reuse; }
    QCheckBox *cbOffline() const { return m_offline; }
    QComboBox *cmbTablespace() const { return m_tablespace; }
    QComboBox *cmbTBSType() const { return m_kind; }

protected:
    void ReloadPages() override;

private:
    void load();
    void tablespaceChosen();
    void evaluateCreate();
    QString sizeText() const;
    QString kind() const;

    qint64 m_fileId = 0;
    QString m_givenKind;
    bool m_nameEdited = false;
    QLineEdit *m_fileName;
    QSpinBox *m_size;
    QComboBox *m_sizeDim;
    QCheckBox *m_autoextend;
    QCheckBox *m_reuse;
    QCheckBox *m_offline;
    QComboBox *m_tablespace;
    QComboBox *m_kind;
    ListForms::TQviValueList m_remembered;
};

} // namespace Storage
