#include "Modal.h"

#include <QDialog>
#include <QLayout>

namespace Core {

namespace {
ModalHandler &currentHandler()
{
    static ModalHandler handler;
    return handler;
}
} // namespace

int execModal(QDialog &dialog)
{
    if (ModalHandler handler = currentHandler()) {
        dialog.ensurePolished();
        if (dialog.layout())
            dialog.layout()->activate();
        const int result = handler(dialog);
        dialog.setResult(result);
        return result;
    }
    return dialog.exec();
}

ModalHandlerGuard::ModalHandlerGuard(ModalHandler handler) : m_previous(currentHandler())
{
    currentHandler() = std::move(handler);
}

ModalHandlerGuard::~ModalHandlerGuard()
{
    currentHandler() = std::move(m_previous);
}

} // namespace Core
