/*
 * Lists the faults in the order every sweep row runs them and names each one for test traces. It
 * also sorts the faults into the classes the fixture uses to decide what to check after each one.
 */
#include "sweep/SweepFault.h"

const std::vector<SweepFault>& allSweepFaults()
{
    // Holds each enumerator once; a fault absent here is never run by any row.
    static const std::vector<SweepFault> faults{
        SweepFault::Dropped,  SweepFault::Stalled, SweepFault::Status500Html, SweepFault::Html200,
        SweepFault::EmptyBody, SweepFault::TruncatedJson, SweepFault::Status2, SweepFault::Status1,
        SweepFault::Status110, SweepFault::LongTexts, SweepFault::WrongTypes, SweepFault::EndlessBody,
    };
    return faults;
}

std::string sweepFaultName(SweepFault fault)
{
    switch (fault) {
    case SweepFault::Dropped: return "connection dropped";
    case SweepFault::Stalled: return "stalled past the time-out";
    case SweepFault::Status500Html: return "status 500 with an HTML body";
    case SweepFault::Html200: return "status 200 with an HTML body";
    case SweepFault::EmptyBody: return "empty body";
    case SweepFault::TruncatedJson: return "truncated JSON";
    case SweepFault::Status2: return "STATUS 2";
    case SweepFault::Status1: return "STATUS 1 with ERRMSG";
    case SweepFault::Status110: return "STATUS 110";
    case SweepFault::LongTexts: return "texts of 1,000,000 characters";
    case SweepFault::WrongTypes: return "wrong types in result";
    case SweepFault::EndlessBody: return "a body that never ends";
    }
    // Reached only for a value outside the enumerators, since every named case returns above.
    return "?";
}

bool sweepFaultReadsAsSuccess(SweepFault fault)
{
    // Only these two keep the sample reply's success shape, so they are the only faults after
    // which the fixture allows stored data.
    return fault == SweepFault::LongTexts || fault == SweepFault::WrongTypes;
}

bool sweepFaultFailsTheRequest(SweepFault fault)
{
    switch (fault) {
    case SweepFault::Dropped:
    case SweepFault::Stalled:
    case SweepFault::Status500Html:
    case SweepFault::Html200:
    case SweepFault::EmptyBody:
    case SweepFault::TruncatedJson:
    // Status2, Status1 and Status110 fall to the default: they arrive as readable JSON that
    // carries an error status.
    case SweepFault::EndlessBody: return true;
    default: return false;
    }
}

bool sweepFaultLosesTheTransfer(SweepFault fault)
{
    // A subset of sweepFaultFailsTheRequest: Html200, EmptyBody and TruncatedJson fail the request
    // but are not counted as a lost transfer.
    return fault == SweepFault::Dropped || fault == SweepFault::Stalled || fault == SweepFault::Status500Html ||
           fault == SweepFault::EndlessBody;
}
