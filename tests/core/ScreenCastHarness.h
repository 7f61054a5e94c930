#pragma once

#include "support/AppHarness.h"

#include "CastRequest.h"
#include "GatewayPeer.h"
#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "campus/chooseBuildingAndFloor.h"
#include "core/shell/AppDelegate.h"
#include "SimScript.h"
#include "core/shell/AppTabbar_iPhone.h"
#include "core/BaseBoard.h"
#include "core/IPDetector.h"
#include "core/LoginStore.h"
#include "core/shell/MainBoard.h"
#include "core/SingalLetonButton.h"
#include "inclass/ListenMainBoard.h"
#include "inclass/ListenTabbar.h"
#include "core/UdpSocketAirPlay.h"
#include "platform/base/JsonCodec.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "public/SettingBoard.h"

#include <algorithm>
#include <string>

namespace cast_test {

using namespace platform;
using schoolsim::CastRequest;
using schoolsim::SimReply;
using schoolsim::SimScript;

inline constexpr const char* kSent = "已发送";
inline constexpr const char* kCastDone = "投屏认证信息发送成功";
inline constexpr const char* kReleaseDone = "取消认证信息发送成功";

// The cast button against the simulator and its gateway: presses answered as scripted, the
// datagrams the gateway got, the classroom chooser.
class ScreenCastHarness : public AppHarness {
protected:
    SingalLetonButton* castButton() const { return AppDelegate::shared() ? app().btn() : nullptr; }
    BoardStack& rootStack() const { return *dynamic_cast<BoardStack*>(window()->rootViewController()); }

    // A press of the cast button answered by the reply given (absent: the connection drops).
    void press(const Value& replyBody)
    {
        size_t before = requestsTo(kSocketInfo).size();
        if (replyBody.isAbsent())
            dropConnection(kSocketInfo);
        else
            reply(kSocketInfo, replyBody);
        tap(*castButton());
        EXPECT_EQ(tipText(), kSent);
        ASSERT_TRUE(waitForRequestsTo(kSocketInfo, before + 1));
        settle();
    }
    // Lets the reply be handled (and a cast wait for the phone's address), and any datagram arrive.
    void settle()
    {
        EXPECT_TRUE(pumpUntil([&] { return !castButton()->isAnswering(); }));
        pumpFor(150);
    }

    static Value noLesson() { return Value::dict({{"STATUS", 0}, {"result", Value::dict({{"courseSchedId", "0"}})}}); }
    Value lessonReply(const std::string& gatewayAddress = "127.0.0.1")
    {
        return Value::dict({{"STATUS", 0}, {"result", lesson(12, gatewayAddress)}});
    }

    std::string datagramKinds()
    {
        std::string kinds;
        for (const auto& datagram : gateway().datagrams()) {
            CastRequest request = CastRequest::recognise(datagram.bytes);
            if (!kinds.empty()) kinds += " ";
            kinds += request.kind == CastRequest::Kind::Cast   ? "cast"
                     : request.kind == CastRequest::Kind::Stop ? "stop"
                                                               : "unknown";
        }
        return kinds;
    }
    // The kinds of the datagrams the gateway got, once it has got as many as `expected` names:
    // they come in real time. More that came by then show too.
    std::string datagramKindsOnceCome(const std::string& expected)
    {
        size_t count = expected.empty() ? 0 : std::count(expected.begin(), expected.end(), ' ') + 1;
        (void)pumpUntil([&] { return gateway().datagramCount() >= count; });
        return datagramKinds();
    }
    bool chooserOpen() const
    {
        View* cover = app().coverView();
        return cover && cover->window() == window() && app().chooseView() &&
               app().chooseView()->view()->window() == window();
    }
    size_t buttonsInWindow() const { return ViewQuery::allOfClass(*window(), "SingalLetonButton").size(); }

    // A screen that passes every reply on to the base, pushed on the root stack without animation.
    BaseBoard* pushTestBoard()
    {
        auto board = InterfaceResource::main().instantiate("TestBoard");
        rootStack().push(board, false);
        Window::layoutAll();
        // Its own first replies are in before a test goes on: a reply takes down whatever tip shows.
        EXPECT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        return dynamic_cast<BaseBoard*>(board.get());
    }
    void openChooser()
    {
        press(noLesson());
        ASSERT_TRUE(chooserOpen());
    }
    void confirmClassroom(const std::string& classroomId)
    {
        chooseClassroom(classroomId);
    }

    size_t coversInWindow() const
    {
        size_t covers = 0;
        for (const auto& view : window()->subviews())
            if (view->backgroundColor() == Color::rgb(193, 193, 193) && view->alpha() == 0.7) ++covers;
        return covers;
    }
    // Every later request to the path waits until released, then gets this answer.
    void holdAnswers(const std::string& path, const Value& body)
    {
        sim().http().script(path, SimScript::replyWith(SimReply::json(JsonCodec::serialize(body))).stallFirst().always());
    }
    // A press whose answer is held back, a second press once the first one's tip is gone, and
    // then the answer.
    void pressTwiceBeforeTheAnswer(const Value& body)
    {
        holdAnswers(kSocketInfo, body);
        tap(*castButton());
        ASSERT_TRUE(waitForRequestsTo(kSocketInfo, 1));
        advance(1);
        tap(*castButton());
        EXPECT_EQ(tipText(), "") << "the second press sends nothing";
        sim().http().releaseStalls();
    }
    // Datagrams leave one socket in order: once a release sent now has arrived, all that was
    // sent before it has too. The kinds before it.
    std::string datagramKindsBeforeARelease()
    {
        // Counted by stops, not by datagrams: a cast still on its way when the release is sent
        // would otherwise be taken for the release.
        const auto stops = [&] {
            size_t count = 0;
            for (const auto& datagram : gateway().datagrams())
                if (CastRequest::recognise(datagram.bytes).kind == CastRequest::Kind::Stop) ++count;
            return count;
        };
        const size_t before = stops();
        UdpSocketAirPlay::sharedInstance().stopScreen();
        EXPECT_TRUE(pumpUntil([&] { return stops() > before; }));
        std::string kinds = datagramKinds();
        const std::string ours = kinds.size() > 4 ? " stop" : "stop";
        return kinds.substr(0, kinds.size() - ours.size());
    }
};

}  // namespace cast_test
