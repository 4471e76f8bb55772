#pragma once

#include "oracle/Session.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace Scheduler {

// The settings of section "Jobs".
struct JobSettings
{
    bool GrantCreateSess = false;
    bool GrantExecDbmsJob = false;
    bool ChangePass = false;
    bool LogEnable = false;
    QString LogName;

    static JobSettings Read();
};

// Acting as a job's owner: the job queue only lets the owner touch a job, so its calls go over
// a connection of their own (ucJob) logged on as the owner. The steps before the logon (grants,
// a temporary password) are all undone by Release, whatever happened in between: the owner
// keeps only the rights it had and gets its own password back.
class TJobOwner
{
public:
    TJobOwner();
    ~TJobOwner();
    TJobOwner(const TJobOwner &) = delete;
    TJobOwner &operator=(const TJobOwner &) = delete;

    // Logs on as the owner, or takes the main connection when that already is the owner.
    // False when the owner could not be reached: no call may then be made.
    bool Act(const QString &owner, const JobSettings &settings);
    // Calls a job queue procedure as the owner. The operation log gets the procedure's name and
    // "... Выполнено", or the server's error after it is shown; OUT arguments come back in args.
    bool Call(const QString &procedure, QVariantList &args);
    // Logs off and takes back what Act gave. Safe to call after a failed Act, or twice.
    void Release();

    // The owner connection; null until the first logon as another user.
    Oracle::Session *ucJob() const { return m_session.get(); }

private:
    bool readVerifier();
    bool logOn(const JobSettings &settings);
    bool holds(const QString &query) const;

    std::unique_ptr<Oracle::Session> m_session;
    QString m_owner;
    bool m_onMain = false;
    bool m_connected = false;
    bool m_grantedSession = false;
    bool m_grantedExecute = false;
    // The owner's stored verifier while a temporary password stands in for its own.
    QString m_verifier;
};

} // namespace Scheduler
