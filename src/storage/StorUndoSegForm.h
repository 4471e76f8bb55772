#pragma once

#include "StorageCommon.h"

namespace Storage {

// The undo and rollback segments; with manual undo management, rollback segments can be
// dropped.
class TStorUndoSegForm : public TStorListForm
{
    Q_OBJECT

public:
    explicit TStorUndoSegForm(QWidget *parent = nullptr);

    // Activates the tab of the caption, or opens the list; nullptr when no new list opened.
    static TStorUndoSegForm *Open(int formId, const QString &caption, const QString &formKey);

    QAction *actDropSegment() const { return m_dropSegment; }
    void actDropSegmentExecute();

private:
    QAction *m_dropSegment;
};

} // namespace Storage
