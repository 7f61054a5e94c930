#pragma once

#include <string>
#include <vector>

// The ways a peer fails a request, the same for every request the sweep covers.
enum class SweepFault {
    Dropped,         // the connection closes without a reply
    Stalled,         // no reply until past the request's time-out
    Status500Html,   // HTTP 500 with an HTML page
    Html200,         // HTTP 200 with an HTML page
    EmptyBody,       // HTTP 200, nothing in the body
    TruncatedJson,   // the path's own sample reply cut in half
    Status2,         // `STATUS` 2 (no data)
    Status1,         // `STATUS` 1 with an `ERRMSG`
    Status110,       // `STATUS` 110 with an `ERRMSG`
    LongTexts,       // the sample reply with its texts 1,000,000 characters long, as many as the
                     // ceiling of JSON replies lets through
    WrongTypes,      // the sample reply with every field of `result` of another type
    EndlessBody,     // HTTP 200 whose body starts like JSON and never ends
};

const std::vector<SweepFault>& allSweepFaults();
std::string sweepFaultName(SweepFault fault);
// The replies that read as `STATUS` 0: the screen takes them as a success.
bool sweepFaultReadsAsSuccess(SweepFault fault);
// The replies a request cannot read as a JSON object (or never gets).
bool sweepFaultFailsTheRequest(SweepFault fault);
// The faults a request's owner sees as a failed transfer (no reply it could read).
bool sweepFaultLosesTheTransfer(SweepFault fault);
