/*
 * Provides the fixture and value builders shared by the in-class resource tests. SetUp signs in,
 * records the user's subject as "02" 数学, and installs a movie opener that only records its calls;
 * TearDown removes it. Helpers start and leave class, reach the resource board through the tab
 * router, and read the classroom peer's resource messages. sentRequests extracts the board's
 * request order from the client's debug log.
 */
#pragma once

// The in-class resource browser as the teacher meets it: the application started and signed in
// (the user's subject "02" 数学), class started against the simulator's classroom peer, the movie
// player a recording stand-in.
#include "support/AppHarness.h"

#include "ClassroomPeer.h"
#include "SimHttpServer.h"
#include "SimRequest.h"
#include "SimScript.h"
#include "SchoolSim.h"

#include "core/DataUtils.h"
#include "core/LoginStore.h"
#include "exams/SearchAcademyBoard.h"
#include "inclass/ListenMainBoard.h"
#include "inclass/ListenTabbar.h"
#include "inclass/PaintViewController.h"
#include "inclass/ReaderViewController.h"
#include "inclass/ResourceBoard.h"
#include "core/ResourceDownload.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/KeyFileCache.h"
#include "platform/net/TransferLimits.h"
#include "platform/base/Log.h"
#include "platform/base/Md5.h"
#include "platform/ui/MovieOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/TableView.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/Window.h"

#include <fstream>
#include <functional>
#include <regex>

using namespace platform;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace resourcetest {

// Records each play request and its presenter in call order and reports success without playing
// anything.
class RecordingMovieOpener : public MovieOpener {
public:
    std::vector<std::string> played;
    std::vector<ViewController*> presenters;

protected:
    bool play(const std::string& address, ViewController* presenter) override
    {
        played.push_back(address);
        presenters.push_back(presenter);
        return true;
    }
};

// Wraps a result in the reply shape whose "STATUS" is 0.
inline Value okList(const Value& result) { return Value::dict({{"STATUS", 0}, {"result", result}}); }

inline Value resource(const std::string& name, const std::string& type, const std::string& address)
{
    // The name doubles as the id, so resources with different names in one list never share an id.
    return Value::dict({{"id", name}, {"name", name}, {"resExtName", type}, {"playUrlIos", address}});
}

inline Value subject(const std::string& code, const std::string& name, std::vector<std::string> subNames)
{
    Value subs = Value::array();
    for (size_t i = 0; i < subNames.size(); ++i) {
        // Appends the 1-based index, padded to two digits below 10. For "02", index 0 gives "0201"
        // and index 9 gives "0210", while index 100 gives "02101".
        std::string subCode = code + (i < 9 ? "0" : "") + std::to_string(i + 1);
        subs.append(Value::dict({{"subCode", subCode}, {"subName", subNames[i]}}));
    }
    return Value::dict({{"priCode", code}, {"priName", name}, {"result", subs}});
}

class ResourceBoardTest : public AppHarness {
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        signIn();
        // The tests expect this subject as the filter's starting choice, for example btnMe titled
        // 数学 and "priSubject" "02".
        LoginStore::patchOwnRecord("priSubject", "02");
        LoginStore::patchOwnRecord("priSubjectName", "数学");
        movies = std::make_shared<RecordingMovieOpener>();
        // Installed before any test code runs, so every play during a test lands in movies.
        MovieOpener::setShared(movies);
    }
    void TearDown() override
    {
        MovieOpener::setShared(nullptr);
        AppHarness::TearDown();
    }

    // Class started and the board's first requests (catalogue, lesson list, school list) answered.
    void startInClass(bool launch = true)
    {
        if (launch) startApp();
        // Counts are taken before entering, so the waits below expect one new request each even
        // when class is entered again in the same test.
        const size_t schools = requestsTo(ResourceBoard::kSchoolPath).size();
        const size_t lessonLists = requestsTo(ResourceBoard::kClassPath).size();
        ASSERT_TRUE(enterClass(lesson(12)));
        ASSERT_TRUE(waitForRequestsTo(ResourceBoard::kClassPath, lessonLists + 1));
        ASSERT_TRUE(waitForRequestsTo(ResourceBoard::kSchoolPath, schools + 1));
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        advance(1);
    }
    void leaveClass()
    {
        tap(*ListenMainBoard::sharedInstance()->tabbar()->centreButton());
        ASSERT_TRUE(pumpUntil([] { return !DataUtils::sharedInstance()->isListen(); }));
        advance(1);
    }
    static ResourceBoard& board()
    {
        // The board is the screen the tab router holds for TAB_0.
        return *dynamic_cast<ResourceBoard*>(TabRouter::shared().screenFor(ListenMainBoard::TAB_0()));
    }
    void selectPane(const char* title)
    {
        ASSERT_NE(tapText(title), nullptr) << title;
        // Gives the pane switch half a second to finish before the test reads it.
        advance(0.5);
    }
    // Taps the row showing this text and lets the tap's work start.
    void tapRow(const std::string& name)
    {
        Window::layoutAll();
        ASSERT_NE(tapText(name), nullptr) << name;
    }

    // The classroom's resource messages (FLAG "2"), without "GID", as the peer has them.
    std::vector<Value> resourceMessages()
    {
        std::vector<Value> out;
        for (auto& piece : classroom().messages()) {
            // Only Message pieces are parsed; other kinds of classroom traffic are skipped.
            if (piece.kind != schoolsim::ClassroomMessage::Kind::Message) continue;
            Value message = JsonCodec::parse(piece.bytes);
            if (message["FLAG"].toText() != "2") continue;
            // Sets GID to an empty Value so messages compare equal whatever GID the peer assigned.
            message.set("GID", Value());
            out.push_back(message);
        }
        return out;
    }
    // Waits for n resource messages in all.
    std::vector<Value> waitForMessages(size_t n)
    {
        // Waits until at least n messages arrive. More than n can come back, so callers that need
        // an exact count must check the size themselves.
        EXPECT_TRUE(pumpUntil([&] { return resourceMessages().size() >= n; })) << n;
        return resourceMessages();
    }

    ReaderViewController* shownReader() const { return dynamic_cast<ReaderViewController*>(visibleScreen()); }
    // The cache key is the MD5 hex of the address, checked against the download byte limit.
    static bool cached(const std::string& address) { return KeyFileCache::shared().has(md5Hex(address), platform::TransferLimits::kDownloadBytes); }

    std::shared_ptr<RecordingMovieOpener> movies;
};

// The paths and tags of the board's requests in the order the client sent them (its debug log).
inline std::vector<std::pair<std::string, int>> sentRequests(const std::string& log)
{
    // Captures the path from "app/" up to whitespace or "?", plus the numeric tag. For example,
    // "request x/app/list?p=1 tag 7:" gives ("app/list", 7).
    static const std::regex line(R"(request \S*?/(app/[^\s?]*)\S* tag (\d+):)");
    std::vector<std::pair<std::string, int>> sent;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        std::string path = (*it)[1].str();
        // Keeps only the catalogue, class and school paths, so other requests in the log are
        // skipped.
        for (const char* mine : {AppHarness::kCatalogue, ResourceBoard::kClassPath, ResourceBoard::kSchoolPath})
            if (path == mine) sent.emplace_back(path, std::stoi((*it)[2].str()));
    }
    return sent;
}

}  // namespace resourcetest
