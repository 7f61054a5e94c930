#pragma once

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "platform/base/RunLoop.h"
#include "platform/net/FormRequest.h"
#include "platform/net/RequestOwner.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Starts a simulator on a free loopback port with the run loop on its test clock: time moves
// only when a test advances it, while real I/O is pumped until a condition holds.
class SimHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::RunLoop::main().reset(true);
        sim_ = std::make_unique<schoolsim::SchoolSim>();
        ASSERT_TRUE(sim_->start());
    }

    void TearDown() override
    {
        sim_->stop();
        platform::RunLoop::main().runPending();
    }

    schoolsim::SimHttpServer& http() { return sim_->http(); }
    std::string url(const std::string& path) const { return sim_->baseUrl() + path; }

    static bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds guard = hangGuard())
    {
        return platform::RunLoop::main().pumpUntil(condition, guard);
    }
    // Lets late replies arrive: real I/O for a short real-time span.
    static void pumpFor(int milliseconds)
    {
        platform::RunLoop::main().pumpUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
    }
    static void advance(double seconds) { platform::RunLoop::main().advance(platform::seconds(seconds)); }

    std::unique_ptr<schoolsim::SchoolSim> sim_;
};

// An owner that writes down every call it gets.
class RecordingOwner : public platform::RequestOwner {
public:
    void handleRequest(platform::FormRequest& request) override
    {
        using State = platform::FormRequest::State;
        if (!trace.empty()) trace += ",";
        trace += request.state() == State::Started     ? "started"
                 : request.state() == State::Succeeded ? "succeeded"
                 : request.state() == State::Failed    ? "failed"
                                                       : "other";
        tags.push_back(request.tag());
        if (request.failed() || request.succeeded()) {
            finished = true;
            succeeded = request.succeeded();
            text = request.responseText();
            status = request.statusCode();
            timedOut = request.timedOut();
        }
        if (calls) ++*calls;
    }

    std::string trace;
    std::vector<int> tags;
    bool finished = false;
    bool succeeded = false;
    bool timedOut = false;
    std::string text;
    long status = 0;
    int* calls = nullptr;   // counted outside the owner, so a call after its death would show
};

// A picture as the cache and the loaders see it: a PNG header carrying the size, then a body
// that nothing here decodes.
inline std::string pngHeadedBytes(uint32_t width, uint32_t height, const std::string& body)
{
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
    return bytes + std::string("\x08\x06\0\0\0", 5) + body;
}
