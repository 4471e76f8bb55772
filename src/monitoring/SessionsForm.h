#pragma once

#include "SessionActions.h"

#include "listforms/BaseForm.h"

class QLabel;

namespace Core {
class TMainForm;
}

namespace Monitoring {

// The server's sessions in six variants (all, locks, waits, transactions, I/O and the blocking
// queue as a tree), with status and type filters, kill and disconnect, tracing and properties.
class TSessionsForm : public ListForms::TBaseForm
{
    Q_OBJECT

public:
    // The catalogue forms of the blocking queue; the other variants are flat lists.
    static bool IsQueueForm(int formId) { return formId == 1019 || formId == 1020; }

    explicit TSessionsForm(bool queue, QWidget *parent = nullptr);

    // Activates the tab of the caption, or opens the list; nullptr when no new list opened.
    static TSessionsForm *Open(int formId, const QString &caption, const QString &formKey);

    bool IsQueue() const { return m_queue; }
    int StatusIndex() const;
    int TypeIndex() const;
    // Checks a status or type item and refreshes with its pattern, as a click on it does.
    void SelectStatus(int index);
    void SelectType(int index);

    QMenu *miSessionStatus() const;
    QMenu *miSessionType() const;
    QAction *StatusItem(int index) const;
    QAction *TypeItem(int index) const;
    QLabel *lSessions() const { return m_sessionsLabel; }
    const TSessionActions &Actions() const { return m_actions; }
    QAction *actProperties() const { return m_actProperties; }

    bool actRefreshExecute() override;
    // Kills or disconnects the selected sessions after one question.
    void actKillExecute(KillKind kind);
    void actTraceEnableExecute();
    void actTraceDisableExecute();
    void actPropertiesExecute();

protected:
    void VSTNodeDblClick(int node) override;

private:
    void createMenus();

    bool m_queue;
    TSessionActions m_actions;
    QAction *m_actProperties;
    // Neither in the queue, which shows every session of a blocking chain.
    ListForms::TChoiceMenu *m_status = nullptr;
    ListForms::TChoiceMenu *m_type = nullptr;
    QLabel *m_sessionsLabel;
};

// Installs the main window's openers of the session lists, the processes list and the session
// properties they open.
void RegisterMonitoringForms(Core::TMainForm &mainForm);

} // namespace Monitoring
