#pragma once

#include <QString>
#include <QVariant>

namespace ListForms {
class VSTModel;
}

// Cell texts and colours of the session grids, the columns recognized by name without regard
// to case.
namespace Monitoring {

// The time of a wait by WAIT_TIME (milliseconds, or -2 timing off, -1 shorter than 10 ms,
// 0 waiting now, when SECONDS_IN_WAIT counts): for the special values the text to show, else
// an empty QVariant and the caller shows the time its own way.
QVariant SpecialWaitText(const QVariant &waitTime, const QVariant &secondsInWait);

// The sessions lists: LAST_CALL_ET and SECONDS_IN_WAIT as durations, RSSIZE as a size.
QString SessionCellText(const ListForms::VSTModel &model, int node, int column);
// STATUS red while ACTIVE and silver when KILLED; LAST_CALL_ET red when an active session's
// call has lasted more than a minute.
QVariant SessionCellStyle(const ListForms::VSTModel &model, int node, int column, int role);

// The pages of a session's properties: RSSIZE as a size, the wait totals of v$session_event
// (hundredths of a second) as durations.
QString SessionPageCellText(const ListForms::VSTModel &model, int node, int column);

} // namespace Monitoring
