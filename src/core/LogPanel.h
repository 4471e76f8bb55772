#pragma once

#include <QWidget>

class QAction;
class QTreeView;

namespace Core {

class OperationLog;

// The operation log panel at the bottom of the main window: the title strip " Журнал" with its
// close button, and the list of entries (stamp, text), red where a server error shows.
class LogPanel : public QWidget
{
    Q_OBJECT

public:
    explicit LogPanel(OperationLog &log, QWidget *parent = nullptr);

    QTreeView *list() const { return m_list; }
    QAction *copyAction() const { return m_copyAction; }
    // Puts the selected entries on the clipboard.
    void copySelection();

signals:
    // The "X" of the title strip: the main window hides the panel and unchecks its command.
    void closeRequested();

private:
    void updateCopyAction();

    OperationLog &m_log;
    QTreeView *m_list;
    QAction *m_copyAction;
};

} // namespace Core
