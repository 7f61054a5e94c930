#pragma once

#include "support/AppHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"
#include "SimScript.h"

#include "core/LoginStore.h"
#include "core/MessageDB.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

// A signed-in teacher whose school is the simulator, and one screen on a stack of its own; the
// process-wide screens and stores start afresh with each test.
class CampusHarness : public AppHarness {
protected:
    void boot() override { ScreenHarness::boot(); }
    static constexpr const char* kUserId = "7";
    static constexpr const char* kSessionId = "s-7";

    void SetUp() override
    {
        AppHarness::SetUp();
        LoginStore::setSchool(platform::Value::dict({{"schoolId", 1}, {"schoolServiceURL", sim().baseUrl()}}));
        LoginStore::replaceOwnRecord(platform::Value::dict({{"id", kUserId}, {"sessionId", kSessionId}}));
        LoginStore::setTeacher(true);
        LoginStore::setHasLogin(true);
    }

    // A friend request row of user 2002 in the conversation store; the row a page is given.
    static platform::Value storeRequestRow(int kind = 2)
    {
        MessageDB::sharedInstance()->insert(platform::Value::dict({{"id", "m1"},
                                                                   {"sendId", "2002"},
                                                                   {"sendName", "赵老师"},
                                                                   {"sendPic", ""},
                                                                   {"unReadCount", "3"},
                                                                   {"newMessage", "想加您为好友"},
                                                                   {"sendDate", "20160301 10:00:00"},
                                                                   {"msgType", kind},
                                                                   {"contentType", 1},
                                                                   {"friendId", "2002"},
                                                                   {"friendName", "赵老师"}}));
        return platform::Value::dict({{"id", "m1"}, {"friendId", "2002"}, {"msgType", kind}});
    }

    // A form field as the request sent it ("<none>" when it was not sent; the query is not read).
    static std::string formFieldOf(const schoolsim::SimRequest& request, const std::string& name)
    {
        for (const auto& [key, value] : request.fields)
            if (key == name) return value;
        return "<none>";
    }

    static platform::Value envelope(int status, platform::Value result = platform::Value())
    {
        platform::Value body = platform::Value::dict({{"STATUS", status}, {"ERRMSG", "不行"}});
        if (!result.isAbsent()) body.set("result", std::move(result));
        return body;
    }
    // The next reply to the path, held until released.
    void stallReply(const std::string& path, const platform::Value& body)
    {
        sim().http().script(path, schoolsim::SimScript::replyWith(
                                      schoolsim::SimReply::json(platform::JsonCodec::serialize(body)))
                                      .stallFirst());
    }
    void replyText(const std::string& path, const std::string& text)
    {
        sim().http().script(path, schoolsim::SimScript::replyWith(schoolsim::SimReply::text(text)));
    }
    // Lets the held replies go and waits until they have been sent and handled.
    void releaseAndWait(const std::string& path, size_t count)
    {
        sim().http().releaseStalls();
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 0; }));
        ASSERT_TRUE(waitForRequestsTo(path, count));
    }
    // Waits for the request and its reply to be handled.
    void expectRequests(const std::string& path, size_t count) { ASSERT_TRUE(waitForRequestsTo(path, count)); }

    static std::vector<std::string> names(const schoolsim::SimRequest& request)
    {
        std::vector<std::string> out;
        for (const auto& [name, value] : request.fields) out.push_back(name);
        return out;
    }
};
