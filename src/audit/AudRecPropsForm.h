#pragma once

#include <QDialog>
#include <QVector>

class QLabel;
class QPlainTextEdit;
class QTabWidget;

namespace Audit {

// One audit record, read only: who did what and when, the details its action has, and its
// comment.
class TAudRecPropsForm : public QDialog
{
    Q_OBJECT

public:
    TAudRecPropsForm(qint64 sessionId, qint64 entryId, QWidget *parent = nullptr);

    static void Execute(qint64 sessionId, qint64 entryId);

    // The value label beside a caption of the "Общая" page ("Имя в БД:", "Код возврата:" ...);
    // among the action's details the first slot with the caption.
    QLabel *ValueOf(const QString &caption) const;
    // The action's detail slots in order: caption and value, empty when free.
    QVector<QPair<QString, QString>> Details() const;
    QPlainTextEdit *mComment() const { return m_comment; }
    QTabWidget *pcPages() const { return m_pages; }

    // The record query; session_cpu only from release 9.
    static QString RecordQuery(qint32 serverVersion);

private:
    void load(qint64 sessionId, qint64 entryId);

    QTabWidget *m_pages;
    QVector<QPair<QLabel *, QLabel *>> m_fixed;
    QVector<QPair<QLabel *, QLabel *>> m_slots;
    QPlainTextEdit *m_comment;
};

} // namespace Audit
