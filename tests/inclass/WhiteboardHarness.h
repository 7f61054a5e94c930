#pragma once

// The classroom peer on loopback, the link connected to it, and a shown landscape screen: what
// the whiteboard and the PDF page send is read as the peer received it.
#include "core/BaseBoard.h"
#include "core/LoginStore.h"
#include "core/shell/MainInterface.h"
#include "core/SocketData.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/UiReset.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"

#include "ClassroomPeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class WhiteboardHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::RunLoop::main().reset(true);
        platform::resetInterfaceState();
        SocketData::resetSharedInstance();
        platform::MainScreen::setBounds({0, 0, 568, 320});
        MainInterface::registerScreens();
        // The in-class screen's resource tab would ask a school server for its lists (and, with
        // none here, alert over the page): a plain screen stands in for it.
        platform::InterfaceResource::main().registerScreen("ResourceBoard", [] { return platform::make<BaseBoard>(); });
        std::string error;
        ASSERT_TRUE(peer.start(&error)) << error;
        LoginStore::replaceOwnRecord(platform::JsonCodec::parse(R"({"id":7,"sessionId":"s1"})"));
        SocketData::sharedInstance().setDictSocket(platform::Value::dict({{"host", "127.0.0.1"},
                                                                          {"port", static_cast<int>(peer.port())},
                                                                          {"courseSchedId", 4711},
                                                                          {"courseId", 9},
                                                                          {"classRoomGateWay", "10.1.2.3"},
                                                                          {"id", 55}}));
        SocketData::sharedInstance().connect();
        // Connected once the join is in: what is sent before that goes out ahead of it.
        ASSERT_TRUE(platform::RunLoop::main().pumpUntil([&] {
            for (auto& piece : peer.messages())
                if (piece.bytes.find("\"CMD\":\"2\"") != std::string::npos) return true;
            return false;
        }));
        window = std::make_shared<platform::Window>();
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        if (HasFailure()) std::printf("%s", platform::ViewQuery::dumpScreen().c_str());
        window.reset();
        SocketData::resetSharedInstance();
        platform::resetInterfaceState();
        platform::InterfaceResource::main().clear();
        platform::UserDefaults::standard().remove("userInfo");
        platform::RunLoop::main().reset(true);
    }

    static void advance(double s) { platform::RunLoop::main().advance(platform::seconds(s)); }

    // The whiteboard's messages (those with an action) as the peer has them, without "GID".
    std::vector<platform::Value> actions() const
    {
        std::vector<platform::Value> out;
        for (auto& piece : peer.messages()) {
            if (piece.kind != schoolsim::ClassroomMessage::Kind::Message) continue;
            platform::Value message = platform::JsonCodec::parse(piece.bytes);
            if (!message["INFO"].isDict() || message["INFO"]["action"].isAbsent()) continue;
            message.set("GID", platform::Value());
            out.push_back(message);
        }
        return out;
    }

    // Everything sent before has arrived once a marker sent after it has.
    std::vector<platform::Value> actionsAfterFlush()
    {
        const size_t before = peer.messages().size();
        SocketData::sharedInstance().sendSocketData(platform::Value::dict({{"FLAG", "marker"}}));
        EXPECT_TRUE(platform::RunLoop::main().pumpUntil([&] {
            auto all = peer.messages();
            return all.size() > before && all.back().bytes.find("marker") != std::string::npos;
        })) << peer.receivedBytes();
        return actions();
    }

    schoolsim::ClassroomPeer peer;
    std::shared_ptr<platform::Window> window;
};
