#pragma once

#include "BaseForm.h"

namespace Core {
struct FormRequest;
class TMainForm;
} // namespace Core

namespace ListForms {

// The connection profiles of the configuration database: display names, deletion and their
// order in the profile lists. The list runs on the configuration connection, not the server.
class TProfiliForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TProfiliForm(QWidget *parent = nullptr);

    static TProfiliForm *Open(const Core::FormRequest &request);

    QAction *actZadOtobrImya() const { return m_actZadOtobrImya; }
    QAction *actReorder() const { return m_actReorder; }
    QAction *actDelete() const { return m_actDelete; }

    void actZadOtobrImyaExecute();
    void actReorderExecute();
    void actDeleteExecute();

private:
    QAction *m_actZadOtobrImya;
    QAction *m_actReorder;
    QAction *m_actDelete;
};

// Installs the opener of the "Управление профилями" command.
void RegisterProfiliForm(Core::TMainForm &mainForm);

} // namespace ListForms
