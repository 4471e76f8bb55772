#pragma once

#include <functional>

class QDialog;

namespace Core {

// Every message box and modal dialog of the program is shown through execModal, so that tests
// can answer it without a person: a test installs a handler that receives the dialog (already
// laid out, not shown), reads or fills it, and returns the result code the dialog would have
// returned (QDialog::Accepted, 6 for "Да", ...). Without a handler the dialog runs its own loop.
using ModalHandler = std::function<int(QDialog &dialog)>;

int execModal(QDialog &dialog);

// Installs a handler for the lifetime of the returned guard; guards nest.
class ModalHandlerGuard
{
public:
    explicit ModalHandlerGuard(ModalHandler handler);
    ~ModalHandlerGuard();
    ModalHandlerGuard(const ModalHandlerGuard &) = delete;
    ModalHandlerGuard &operator=(const ModalHandlerGuard &) = delete;

private:
    ModalHandler m_previous;
};

} // namespace Core
