#pragma once

#include "core/LoginStore.h"
#include "messaging/ChatDB.h"
#include "core/MessageDB.h"
#include "platform/base/AppPaths.h"
#include "platform/base/Log.h"
#include "platform/net/ModelBase.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/store/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

// 2016-03-01 10:00:00 in the fixed test zone (UTC+8).
inline constexpr double kTestWallTime = 1456797600;

// A chat message as the server sends it; fields left empty are left out.
inline platform::Value chatMessage(const std::string& id, const platform::Value& sender, long long kind,
                                   const std::string& content, const std::string& sendDate)
{
    platform::Value message = platform::Value::dict({{"id", id},
                                                     {"msgType", kind},
                                                     {"contentType", 1},
                                                     {"content", content},
                                                     {"sendUserId", sender},
                                                     {"sendUserName", "name-" + sender.toText()},
                                                     {"sendUserPic", "http://127.0.0.1/p/" + sender.toText() + ".png"},
                                                     {"sendDate", sendDate}});
    return message;
}

inline std::string messageStorePath() { return platform::AppPaths::documentsDir() + "/message.sqlite"; }
inline std::string chatStorePath() { return platform::AppPaths::documentsDir() + "/chat.sqlite"; }

// Both stores forgotten and their files removed, so the next use starts empty.
inline void dropLocalStores()
{
    platform::ModelBase::resetSharedInstance<MessageDB>();
    platform::ModelBase::resetSharedInstance<ChatDB>();
    for (const std::string& path : {messageStorePath(), chatStorePath()}) {
        std::remove(path.c_str());
        std::remove((path + "-journal").c_str());
    }
}

// The first column of every row of a query, joined by ",", read over a connection of its own
// (it sees only what the stores have committed).
inline std::string readStoreColumn(const std::string& path, platform::SqlText sql)
{
    platform::SqliteDatabase db;
    if (!db.open(path)) return "(cannot open)";
    platform::SqliteStatement statement = db.prepare(sql);
    if (!statement.isValid()) return "(cannot prepare: " + db.lastError() + ")";
    std::string out;
    for (bool first = true; statement.step() == platform::SqliteStatement::Step::Row; first = false)
        out += (first ? "" : ",") + statement.columnText(0);
    return out;
}

// Both stores on their files in the test data folder, emptied before each test, with user
// "7" signed in, the test clock at kTestWallTime and local time fixed at UTC+8.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        savedZone_ = zone ? std::optional<std::string>(zone) : std::nullopt;
        ::setenv("TZ", "CST-8", 1);
        ::tzset();
        platform::RunLoop::main().reset(true);
        platform::RunLoop::main().setWallTime(kTestWallTime);
        dropStores();
        signIn(platform::Value("7"));
    }

    void TearDown() override
    {
        dropStores();
        if (savedZone_)
            ::setenv("TZ", savedZone_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    static void signIn(const platform::Value& id)
    {
        LoginStore::replaceOwnRecord(platform::Value::dict({{"id", id}, {"sessionId", "session"}}));
    }

    static std::string messagePath() { return messageStorePath(); }
    static std::string chatPath() { return chatStorePath(); }

    static MessageDB& messages() { return *MessageDB::sharedInstance(); }
    static ChatDB& chats() { return *ChatDB::sharedInstance(); }

    // The first column of every row of a query, joined by ",", read over a connection of
    // its own.
    static std::string readColumn(const std::string& path, platform::SqlText sql) { return readStoreColumn(path, sql); }

    // What the debug log received while fn ran.
    static std::string logOf(const std::function<void()>& fn)
    {
        bool wasEnabled = platform::debugLogEnabled();
        platform::setDebugLogEnabled(true);
        ::testing::internal::CaptureStderr();
        fn();
        std::string log = ::testing::internal::GetCapturedStderr();
        platform::setDebugLogEnabled(wasEnabled);
        return log;
    }

private:
    std::optional<std::string> savedZone_;

    static void dropStores() { dropLocalStores(); }
};
