#include "SessionActions.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"

#include <QAction>
#include <QMenu>

namespace Monitoring {

namespace {

struct KillText
{
    const char *verb;
    const char *word;
    const char *suffix;
};

const KillText &killText(KillKind kind)
{
    static const KillText texts[] = {
        {"уничтожить", "KILL", ""},
        {"немедленно уничтожить", "KILL", " IMMEDIATE"},
        {"отключить с ожиданием завершения транзакции", "DISCONNECT", " POST_TRANSACTION"},
        {"немедленно отключить", "DISCONNECT", " IMMEDIATE"},
    };
    return texts[int(kind)];
}

QAction *action(QObject *parent, const QString &caption, const QString &hint = QString())
{
    auto *a = new QAction(caption, parent);
    if (!hint.isEmpty())
        a->setToolTip(hint);
    return a;
}

} // namespace

bool IsSessionNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString KillVerb(KillKind kind)
{
    return QString::fromUtf8(killText(kind).verb);
}

QString KillStatement(KillKind kind, const QString &sid, const QString &serial)
{
    const KillText &text = killText(kind);
    return QStringLiteral("ALTER SYSTEM ") + QLatin1String(text.word) +
           QStringLiteral(" SESSION '") + sid + QLatin1Char(',') + serial + QLatin1Char('\'') +
           QLatin1String(text.suffix);
}

bool KillSession(KillKind kind, const QString &sid, const QString &serial)
{
    // Values come from the server's own lists; anything else never reaches the statement.
    if (!IsSessionNumber(sid) || !IsSessionNumber(serial)) {
        Core::ShowError(QStringLiteral("Сеанс не выбран"));
        return false;
    }
    return Core::MainDM->ExecSQL(KillStatement(kind, sid, serial));
}

TSessionActions::TSessionActions(QObject *parent)
    : actTraceEnable(action(parent, QStringLiteral("Включить трассировку..."),
                            QStringLiteral("Включить трассировку выбранного сеанса")))
    , actTraceDisable(action(parent, QStringLiteral("Выключить трассировку"),
                             QStringLiteral("Выключить трассировку выбранного сеанса")))
    , actDisconnectPostTransaction(
          action(parent, QStringLiteral("Отключить сеанс с ожиданием завершения транзакции")))
    , actDisconnectImmediate(action(parent, QStringLiteral("Немедленно отключить сеанс")))
    , actKill(action(parent, QStringLiteral("Уничтожить сеанс")))
    , actKillImmedaite(action(parent, QStringLiteral("Немедленно уничтожить сеанс")))
{
    for (KillKind kind : {KillKind::Kill, KillKind::KillImmediate,
                          KillKind::DisconnectPostTransaction, KillKind::DisconnectImmediate})
        killAction(kind)->setData(int(kind));
}

void TSessionActions::AddTo(QMenu *menu) const
{
    menu->addAction(actTraceEnable);
    menu->addAction(actTraceDisable);
    menu->addSeparator();
    menu->addAction(actDisconnectPostTransaction);
    menu->addAction(actDisconnectImmediate);
    menu->addSeparator();
    menu->addAction(actKill);
    menu->addAction(actKillImmedaite);
}

QAction *TSessionActions::killAction(KillKind kind) const
{
    switch (kind) {
    case KillKind::Kill:
        return actKill;
    case KillKind::KillImmediate:
        return actKillImmedaite;
    case KillKind::DisconnectPostTransaction:
        return actDisconnectPostTransaction;
    case KillKind::DisconnectImmediate:
        return actDisconnectImmediate;
    }
    return actKill;
}

} // namespace Monitoring
