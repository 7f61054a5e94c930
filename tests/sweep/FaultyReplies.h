#pragma once

#include "sweep/SweepFault.h"

#include "SimScript.h"

#include <string>

// The simulator's answer for each fault, made from one path's own sample reply so that every
// request gets realistic faulty replies: cut, stretched and mistyped versions of what it
// normally gets.
class FaultyReplies {
public:
    // The texts the failure statuses carry.
    static constexpr const char* kErrorMessage = "服务器正忙，请稍后再试";
    static constexpr const char* kNoDataMessage = "没有更多查询结果";
    static constexpr size_t kLongTextLength = 1000000;

    // The sample reply the simulator's data folder holds for the path: `sampleFile` (relative to
    // the data folder) when given, else "P.json", else "P.html", else the first "P.V.json";
    // its "${SIM_BASE}" becomes baseUrl, as the simulator serves it.
    static std::string sampleReply(const std::string& path, const std::string& sampleFile, const std::string& baseUrl);

    explicit FaultyReplies(std::string sample);

    // What the simulator does for a request that meets this fault (not yet standing or stalled).
    schoolsim::SimScript script(SweepFault fault) const;
    // The reply body of the faults that answer; empty for a drop, a stall or an endless body.
    std::string body(SweepFault fault) const;

private:
    std::string sample_;

    std::string statusReply(int status, const char* message) const;
    std::string longTexts() const;
    std::string wrongTypes() const;
};
