#pragma once

#include "listforms/BaseForm.h"

#include <QString>

class QLabel;

namespace Diagnostics {

// AWR and ADDM belong to a separately licensed option of the server, the Diagnostic Pack. From
// release 11 the instance says whether it may be used: control_management_pack_access names
// DIAGNOSTIC. Administrators are audited on its use, so the console never uses it silently
// where the instance says it is not enabled.
enum class PackAccess {
    Unknown,  // before release 11, or the parameter could not be read
    Enabled,  // DIAGNOSTIC or DIAGNOSTIC+TUNING
    Disabled, // NONE, or a value without DIAGNOSTIC
};

struct PackState
{
    PackAccess access = PackAccess::Unknown;
    QString value; // the parameter's value as read
};

PackState DiagnosticPackState();

// Asks before a command that uses the pack when the instance says it is not enabled; true to go
// on (also when the instance says nothing).
bool ConfirmDiagnosticPackUse();

// A list of the pack's data: its status line shows what the instance says of the pack, read
// again at each refresh.
class TPackListForm : public ListForms::TBaseForm
{
    Q_OBJECT

public:
    explicit TPackListForm(QWidget *parent = nullptr);

    QLabel *lPackAccess() const { return m_packLabel; }
    bool actRefreshExecute() override;

private:
    void updatePackLabel();

    QLabel *m_packLabel;
    QLabel *m_separator = nullptr;
};

} // namespace Diagnostics
