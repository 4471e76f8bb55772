#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QTabWidget;

namespace Memory {

// What the SGA and PGA forms share: a tab of the main window with "Обновить", a "Действия"
// menu of the one action that opens the parameters dialog, the time of the last refresh, and
// pages.
class TMemoryForm : public QWidget
{
    Q_OBJECT

public:
    QAction *actRefresh() const { return m_actRefresh; }
    QAction *actInitParams() const { return m_actInitParams; }
    QTabWidget *pcMain() const { return m_pages; }
    QLabel *lUpdateTime() const { return m_updateTime; }

    // Reloads what the form shows; a server error is shown and the form stays.
    void actRefreshExecute();
    virtual void actInitParamsExecute() = 0;

protected:
    TMemoryForm(const QString &caption, const QString &initParamsText,
                const QString &initParamsHint, QWidget *parent);

    // Activates the tab of the form's caption (nullptr), or prepares the created form and
    // docks it in a new tab; a failure is shown and the form freed (nullptr).
    template <typename Form> static Form *OpenForm(const QString &caption)
    {
        if (activateTab(caption))
            return nullptr;
        auto *form = new Form;
        return dock(form) ? form : nullptr;
    }

    // Sets the form up for the server; errors reach the opener.
    virtual void Prepare() = 0;
    // Loads the pages; errors reach the caller.
    virtual void Reload() = 0;

private:
    static bool activateTab(const QString &caption);
    static bool dock(TMemoryForm *form);
    // "Обновление: " and the current date and time.
    void stamp();

    QAction *m_actRefresh;
    QAction *m_actInitParams;
    QTabWidget *m_pages;
    QLabel *m_updateTime;
};

} // namespace Memory
