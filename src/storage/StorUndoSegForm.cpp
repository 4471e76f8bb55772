/*
 * Lists undo and rollback segments and adds an action that drops the selected ones after a
 * confirmation. The constructor puts the action in the form's own shortcut scope, in the grid's
 * context menu and at the top of the actions menu. Open hides it when the database's
 * undo_management parameter reads AUTO, and the handler then does nothing. Each selected segment
 * is dropped by its own statement, and the list is refreshed once after all of them.
 */
#include "StorUndoSegForm.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MainForm.h"

#include <QAction>
#include <QMenu>

namespace Storage {

TStorUndoSegForm::TStorUndoSegForm(QWidget *parent)
    : TStorListForm(parent)
    , m_dropSegment(new QAction(QStringLiteral("Удалить сегмент"), this))
{
    m_dropSegment->setToolTip(QStringLiteral("Удалить сегмент отката"));
    m_dropSegment->setShortcut(QKeySequence::Delete);
    m_dropSegment->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_dropSegment);
    connect(m_dropSegment, &QAction::triggered, this, &TStorUndoSegForm::actDropSegmentExecute);
    pmGrid()->addAction(m_dropSegment);
    // The action goes before the menu's current first entry, with the separator between them; on
    // an empty menu value(0) gives nullptr and Qt appends both instead.
    QAction *first = pmActions()->actions().value(0);
    pmActions()->insertAction(first, m_dropSegment);
    pmActions()->insertSeparator(first);
    ActionUpdate1(m_dropSegment);
}

TStorUndoSegForm *TStorUndoSegForm::Open(int formId, const QString &caption, const QString &formKey)
{
    // An open tab with this caption is brought forward and no second list is built.
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TStorUndoSegForm;
    // Segments are dropped by hand only where undo is managed by hand.
    const QString management =
        Core::MainDM->GetParamValue(QStringLiteral("undo_management")).toString();
    // The comparison ignores case, so "auto" hides the action too; an empty or missing parameter
    // leaves it visible.
    form->m_dropSegment->setVisible(management.toUpper() != QLatin1String("AUTO"));
    return form->Init(formId, caption, {}, formKey) ? form : nullptr;
}

void TStorUndoSegForm::actDropSegmentExecute()
{
    // Keeps the handler a no-op whenever Open hid the action, whatever calls it.
    if (!m_dropSegment->isVisible())
        return;
    const QVector<QStringList> rows = SelectedValues({QStringLiteral("SEG_NAME")});
    if (rows.isEmpty())
        return;
    // One selected row is named in the question; several get the plural phrase.
    const QString what =
        ObjectPhrase(int(rows.size()), QStringLiteral("сегмент отката"), rows.first().first(),
                     QStringLiteral("выбранные сегменты отката"));
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите удалить ") + what +
                       QLatin1Char('?')) != Core::TDialogForm::ResultYes)
        return;
    for (const QStringList &row : rows) {
        // The name goes in double quotes whatever it holds; a quote inside is doubled.
        QString name = row.first();
        name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        Core::MainDM->ExecSQL(QStringLiteral("DROP ROLLBACK SEGMENT \"") + name + QLatin1Char('"'));
    }
    actRefreshExecute();
}

} // namespace Storage
