#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace Storage {

// One file as the file dialog takes and gives it.
struct TFileSpecData
{
    QString Tablespace;
    QString Kind; // PERMANENT, TEMPORARY, UNDO
    QString FileName;
    bool Offline = false;
    bool Reuse = false;
    bool Autoextend = false;
    qint64 Bytes = 0;
};

// Edits one file: name, size with its unit, autoextension, reuse and offline,
// with the tablespace it belongs to (a chooser when none is given).
class TStorageFileForm : public QDialog
{
    Q_OBJECT

public:
    explicit TStorageFileForm(QWidget *parent = nullptr);

    // A new file; an empty tablespace offers the server's tablespaces to choose from, and the
    // chosen one and its kind come back.
    static bool NewFile(TFileSpecData &data);
    // A file of the grid; its name is editable only when it is offline, reuse only for a row
    // added in the dialog (state 1).
    static bool EditFile(TFileSpecData &data, int state);
    // Only the name.
    static bool RenameFile(QString &fileName);

    QLineEdit *eFileName() const { return m_fileName; }
    QSpinBox *seSize() const { return m_size; }
    QComboBox *cmbSizeDim() const { return m_sizeDim; }
    QCheckBox *cbAutoextend() const { return m_autoextend; }
    QCheckBox *cbReuse() const { return m_reuse; }
    QCheckBox *cbOffline() const { return m_offline; }
    QComboBox *cmbTBS() const { return m_tablespace; }
    QComboBox *cmbTBSType() const { return m_kind; }
    QPushButton *btnOK() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

    // The size field as bytes: the number times 1024 to the power of the unit.
    qint64 Bytes() const;
    void SetBytes(qint64 bytes, bool wholeUnit);

private:
    bool canClose() const;
    void updateOk();
    void tablespaceChosen();
    // Shows the dialog; true when closed with OK.
    bool run();

    QLineEdit *m_fileName;
    QSpinBox *m_size;
    QComboBox *m_sizeDim;
    QCheckBox *m_autoextend;
    QCheckBox *m_reuse;
    QCheckBox *m_offline;
    QComboBox *m_tablespace;
    QComboBox *m_kind;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QList<QWidget *> m_sizeRow;
    QList<QWidget *> m_otherRows;
};

} // namespace Storage
