// Screen scripts: their lines, and playing them against a screen as a user would.
#include "support/ScreenHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "platform/net/WebImageCache.h"
#include "platform/render/ScreenScript.h"
#include "platform/render/ScriptPlayer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/InsertionCaret.h"
#include "platform/ui/Label.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebView.h"

#include <filesystem>

using namespace platform;

namespace {

// ---- the script's lines ----

void expectRejected(const std::string& line, const std::string& reason)
{
    std::string error;
    // The bad line goes second, after a valid wait, so the prefix check below proves the error
    // counts lines from the script's first line and names the one that failed.
    EXPECT_FALSE(ScreenScript::parse("wait 1\n" + line + "\n", &error)) << line;
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    EXPECT_NE(error.find(reason), std::string::npos) << line << " -> " << error;
}

TEST(ScreenScriptTest, ReadsEveryKindOfStep)
{
    std::string error;
    // Comments, blank lines and spaces around a line give no step but still count as lines:
    // fourteen lines yield twelve steps, and the first tap sits on the third line.
    auto script = ScreenScript::parse("# first use\n"
                                      "\n"
                                      "  tap 身份验证  \n"
                                      "tap 187.5, 234\n"
                                      "drag 160,400 160,200\n"
                                      "type 张三 1001\n"
                                      "return\n"
                                      "delete\n"
                                      "delete 3\n"
                                      "wait 1.5\n"
                                      "snapshot 01-verify\n"
                                      "wait-for-replies\n"
                                      "wait-for-still\n"
                                      "wait-for-at 160,400.5 大学 英语\n",
                                      &error);
    ASSERT_TRUE(script) << error;
    const auto& steps = script->steps();
    ASSERT_EQ(steps.size(), 12u);
    using Kind = ScriptStep::Kind;
    EXPECT_EQ(steps[0].kind, Kind::TapText);
    EXPECT_EQ(steps[0].text, "身份验证");
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].kind, Kind::TapPoint);
    // A space after the comma still reads as a point, not as text to tap.
    EXPECT_EQ(steps[1].point, (Point{187.5, 234}));
    EXPECT_EQ(steps[2].kind, Kind::Drag);
    EXPECT_EQ(steps[2].point, (Point{160, 400}));
    EXPECT_EQ(steps[2].to, (Point{160, 200}));
    // Typing keeps everything after the first space, inner spaces included.
    EXPECT_EQ(steps[3].text, "张三 1001");
    EXPECT_EQ(steps[4].kind, Kind::Return);
    // A delete with no count removes one character.
    EXPECT_EQ(steps[5].count, 1);
    EXPECT_EQ(steps[6].count, 3);
    EXPECT_DOUBLE_EQ(steps[7].seconds, 1.5);
    EXPECT_EQ(steps[8].kind, Kind::Snapshot);
    EXPECT_EQ(steps[8].text, "01-verify");
    EXPECT_EQ(steps[9].kind, Kind::WaitForReplies);
    EXPECT_EQ(steps[10].kind, Kind::WaitForStill);
    EXPECT_EQ(steps[11].kind, Kind::WaitForTextAt);
    // The point may have a fraction, and the text after it keeps its inner space.
    EXPECT_EQ(steps[11].point, (Point{160, 400.5}));
    EXPECT_EQ(steps[11].text, "大学 英语");
}

TEST(ScreenScriptTest, TextThatIsNotAPointIsTappedAsText)
{
    // Neither is read as a point: "1001" is one number and "确定,取消" has a comma but no numbers, so
    // both become text taps.
    auto script = ScreenScript::parse("tap 1001\ntap 确定,取消\n");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->steps()[0].kind, ScriptStep::Kind::TapText);
    EXPECT_EQ(script->steps()[1].kind, ScriptStep::Kind::TapText);
}

TEST(ScreenScriptTest, RejectsLinesThatAreNoStep)
{
    // Each reason is matched as a part of the message, so only its wording up to that part is
    // fixed here.
    expectRejected("jump 3", "unknown step");
    expectRejected("tap", "tap needs");
    expectRejected("wait soon", "wait needs");
    // A negative number of seconds is refused, just like a word.
    expectRejected("wait -1", "wait needs");
    expectRejected("wait-for-replies 3", "wait-for-replies takes nothing");
    expectRejected("wait-for-still 1", "wait-for-still takes nothing");
    expectRejected("wait-for-at 大学英语", "wait-for-at needs a point and a text");
    expectRejected("wait-for-at 160,400", "wait-for-at needs a point and a text");
    expectRejected("wait-for-class", "wait-for-class needs a class name");
    expectRejected("wait-for-class-gone Nav Bar", "wait-for-class-gone needs a class name");
    expectRejected("wait-for-gone", "wait-for-gone needs a text");
    expectRejected("drag 1,2", "drag needs");
    expectRejected("hold 1,2", "hold needs");
    expectRejected("hold 1,2 soon", "hold needs");
    expectRejected("hold 1,2 -1", "hold needs");
    expectRejected("hold 1,2 3 4", "hold needs");
    // A count of zero is refused; the count must be at least one.
    expectRejected("delete 0", "delete takes");
    expectRejected("return now", "return takes");
    expectRejected("type", "type needs");
    // A picture's name stays inside the snapshot folder.
    expectRejected("snapshot ../outside", "snapshot needs");
    expectRejected("snapshot a/b", "snapshot needs");
    expectRejected("snapshot", "snapshot needs");
    // A signal needs a screen's class, a dot and a name: neither a bare name nor a class with a
    // trailing dot passes.
    expectRejected("signal MY_NOTE", "signal needs");
    expectRejected("signal BaseBoard.", "signal needs");
}

TEST(ScreenScriptTest, ReadsAStateAtAPointAndTheBoundOfTheNextStepsWait)
{
    std::string error;
    // The within line and the comment give no step, so the second wait-for-state is step one yet
    // keeps its own line number; the bound passes over the comment to the next step.
    auto script = ScreenScript::parse("wait-for-state 185,476.5 animating\n"
                                      "within 120\n"
                                      "# the media open\n"
                                      "wait-for-state 160,130 picture\n"
                                      "wait-for 0:01\n",
                                      &error);
    ASSERT_TRUE(script) << error;
    const auto& steps = script->steps();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::WaitForStateAt);
    EXPECT_EQ(steps[0].point, (Point{185, 476.5}));
    EXPECT_EQ(steps[0].text, "animating");
    // Zero seconds here is what a step not preceded by within carries.
    EXPECT_DOUBLE_EQ(steps[0].waitSeconds, 0);
    EXPECT_EQ(steps[1].line, 4);
    EXPECT_DOUBLE_EQ(steps[1].waitSeconds, 120) << "the step after within";
    // "0:01" holds a colon, not a comma, so it is waited for as text.
    EXPECT_DOUBLE_EQ(steps[2].waitSeconds, 0) << "only that one";
}

TEST(ScreenScriptTest, WithinBoundsOnlyAStepThatWaitsForTheScreen)
{
    // A bound of zero is refused, and a within on the last line has nothing to bound.
    expectRejected("within soon", "within needs seconds");
    expectRejected("within 0", "within needs seconds");
    expectRejected("within 5", "within is followed by no step");
    expectRejected("wait-for-state 1,2", "wait-for-state needs a point and a word");
    expectRejected("wait-for-state 1,2 a b", "wait-for-state needs a point and a word");
    expectRejected("wait-for-state animating", "wait-for-state needs a point and a word");
    // Within may precede only a step that waits for the screen: typing, a plain wait or another
    // within is refused, and the error names the second line while still starting with "within ".
    for (const char* next : {"type 张三", "wait 3", "within 9"}) {
        std::string error;
        EXPECT_FALSE(ScreenScript::parse(std::string("within 5\n") + next + "\n", &error)) << next;
        EXPECT_EQ(error.rfind("line 2: within ", 0), 0u) << next << " -> " << error;
    }
}

TEST(ScreenScriptTest, LoadTellsAMissingFile)
{
    std::string error;
    // The message carries the path it could not read.
    EXPECT_FALSE(ScreenScript::load("/nonexistent/first-use.script", &error));
    EXPECT_NE(error.find("/nonexistent/first-use.script"), std::string::npos) << error;
}

// ---- playing it ----

class FormBoard : public ScreenBoard {
public:
    // Counts TouchUpInside on the button.
    int presses = 0;
    // Both point into the board's own view tree; they stay null until viewDidLoad has run.
    TextField* field = nullptr;
    Button* button = nullptr;
    // Names of the signals that reached noted, in order.
    std::vector<std::string> signals;

    static const ClassInfo& classInfo()
    {
        // The board's class info has ScreenBoard's as its parent and a handler bound to noted
        // under "FormBoard"; the signal tests below rely on it to reach noted. The local static is
        // built once.
        static const ClassInfo info("FormBoard", &ScreenBoard::classInfo(), {handler("FormBoard", &FormBoard::noted)});
        return info;
    }
    const ClassInfo& info() const override { return classInfo(); }
    void noted(UISignal& signal) { signals.push_back(signal.name()); }

    void viewDidLoad() override
    {
        view()->setBackgroundColor(Color::white());
        // A label with the very text of the button, so a text tap must pick the button and leave
        // the label alone.
        auto title = make<Label>(Rect{20, 20, 280, 30});
        title->setText("提交");
        view()->addSubview(title);
        // Covers 20 to 300 across and 80 to 116 down, so the script's 110,98 lands inside it.
        auto name = make<TextField>(Rect{20, 80, 280, 36});
        field = view()->addSubview(name);
        // Covers 20 to 300 across and 180 to 224 down, so the scripts' 160,202 lands on the
        // button.
        auto made = make<Button>(Rect{20, 180, 280, 44});
        made->setTitle("提交");
        made->addAction(TouchUpInside, [this](Control&) { ++presses; });
        button = view()->addSubview(made);
    }
};

class ScriptPlayerTest : public ScreenHarness {
protected:
    // Made for each test and put on screen by boot, so every script plays against a fresh form.
    std::shared_ptr<FormBoard> board = make<FormBoard>();

    void boot() override
    {
        ScreenHarness::boot();
        showScreen(board);
    }

    // Several players may run side by side on one screen; each is returned so the test keeps it
    // alive and reads isFinished and result, as the start callback drops the result. The tests
    // drive it by advancing the clock.
    std::shared_ptr<ScriptPlayer> play(const std::string& text)
    {
        std::string error;
        auto script = ScreenScript::parse(text, &error);
        EXPECT_TRUE(script) << error;
        auto player = std::make_shared<ScriptPlayer>(*script, dataDir() + "/pictures");
        player->start([](const ScriptPlayer::Result&) {});
        return player;
    }
};

TEST_F(ScriptPlayerTest, TapsTypesWaitsAndTakesPictures)
{
    std::vector<std::string> told;
    auto player = play("tap 110,98\n"
                       "type 张三x\n"
                       "delete\n"
                       "tap 提交\n"
                       "wait 10\n"
                       "snapshot after-typing\n");
    player->onSnapshot([&](const std::string& path) { told.push_back(path); });
    // The tap focuses the field, the text goes in, the delete takes the x off, and the button is
    // tapped, all before the wait begins.
    advance(0);
    // The picture waits for the ten seconds (and for the field's caret to be lit).
    advance(9);
    EXPECT_FALSE(player->isFinished());
    EXPECT_TRUE(told.empty());
    // Ten seconds in all, plus at most one blink so the caret can be lit when the picture is
    // taken.
    advance(1 + InsertionCaret::kBlinkInterval);
    ASSERT_TRUE(player->isFinished());
    EXPECT_TRUE(player->result().ok) << player->result().error;
    EXPECT_EQ(board->field->text(), "张三");
    // The button is tapped, not the label above it with the same text.
    EXPECT_EQ(board->presses, 1);
    const std::string path = dataDir() + "/pictures/after-typing.png";
    // The picture is named after the step, with ".png" added, in the folder given to the player,
    // and the same path reaches the onSnapshot callback.
    EXPECT_EQ(player->snapshotPaths(), std::vector<std::string>{path});
    EXPECT_EQ(told, std::vector<std::string>{path});
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

// A hold presses the button and lifts the finger only when its seconds have passed.
TEST_F(ScriptPlayerTest, AHoldLiftsTheFingerWhenItsSecondsHavePassed)
{
    Button* held = board->button;
    int downs = 0;
    held->addAction(TouchDown, [&](Control&) { ++downs; });
    auto player = play("hold 160,202 2.5\nsnapshot held\n");
    advance(0);
    // The finger is down at once: one TouchDown and a highlighted button.
    EXPECT_EQ(downs, 1);
    EXPECT_TRUE(held->isHighlighted());
    // At 2.4 s the finger is still down, so no TouchUpInside has come.
    advance(2.4);
    EXPECT_EQ(board->presses, 0);
    EXPECT_FALSE(player->isFinished());
    // The last tenth brings the hold to its 2.5 s, and the lift counts as a press.
    advance(0.1);
    ASSERT_TRUE(player->isFinished());
    EXPECT_TRUE(player->result().ok) << player->result().error;
    EXPECT_EQ(board->presses, 1);
    EXPECT_FALSE(held->isHighlighted());
}

TEST_F(ScriptPlayerTest, ATapWaitsForItsTextToShow)
{
    // A reply still on its way: the button's text comes later than the step.
    Button* titled = board->button;
    // No view shows the step's text yet; after three seconds the tap is still looking rather than
    // failing.
    titled->setTitle("稍后");
    auto player = play("tap 现在\n");
    advance(3);
    EXPECT_FALSE(player->isFinished());
    // Once the title matches, the next look finds the button and taps it.
    titled->setTitle("现在");
    advance(1);
    ASSERT_TRUE(player->isFinished());
    EXPECT_TRUE(player->result().ok) << player->result().error;
    EXPECT_EQ(board->presses, 1);
}

TEST_F(ScriptPlayerTest, AWaitForATextGoesOnOnceItShowsAndFailsWhenItNeverDoes)
{
    Button* titled = board->button;
    titled->setTitle("00:00");
    auto player = play("wait-for 00:01\nsnapshot shown\n");
    advance(3);
    EXPECT_FALSE(player->isFinished());
    titled->setTitle("00:01");
    advance(1);
    ASSERT_TRUE(player->isFinished());
    EXPECT_TRUE(player->result().ok) << player->result().error;
    // A wait-for only looks; it taps nothing.
    EXPECT_EQ(board->presses, 0) << "nothing is tapped";

    // Twenty seconds is past the usual bound, so the wait ends with the error.
    auto never = play("wait-for 99:99\n");
    advance(20);
    ASSERT_TRUE(never->isFinished());
    EXPECT_EQ(never->result().error, "line 1: no view shows \"99:99\"");
}

TEST_F(ScriptPlayerTest, AWaitForAGoneTextGoesOnOnceNoViewShowsItAndFailsWhileOneStillDoes)
{
    Button* titled = board->button;
    // While the button shows this text, the wait cannot go on.
    titled->setTitle("提交中");
    auto player = play("wait-for-gone 提交中\nsnapshot left\n");
    advance(3);
    EXPECT_FALSE(player->isFinished());
    titled->setTitle("已提交");
    advance(1);
    ASSERT_TRUE(player->isFinished());
    EXPECT_TRUE(player->result().ok) << player->result().error;

    // The button now shows this text and keeps showing it, so the wait fails at its bound.
    auto stays = play("wait-for-gone 已提交\n");
    advance(20);
    ASSERT_TRUE(stays->isFinished());
    EXPECT_EQ(stays->result().error, "line 1: a view still shows \"已提交\"");
}

// What shows no text: a view of a class appearing and going.
TEST_F(ScriptPlayerTest, AWaitForAClassGoesOnOnceAViewOfItShowsOrNoneDoes)
{
    // Hidden, it does not count as a view of its class that shows.
    auto picture = std::make_shared<ScrollView>(Rect{20, 300, 100, 100});
    picture->setHidden(true);
    board->view()->addSubview(picture);
    auto shows = play("wait-for-class ScrollView\n");
    advance(3);
    EXPECT_FALSE(shows->isFinished());
    picture->setHidden(false);
    advance(1);
    ASSERT_TRUE(shows->isFinished());
    EXPECT_TRUE(shows->result().ok) << shows->result().error;

    // Started while the view shows, so it waits until the view leaves the tree.
    auto goes = play("wait-for-class-gone ScrollView\n");
    advance(3);
    EXPECT_FALSE(goes->isFinished());
    picture->removeFromSuperview();
    advance(1);
    ASSERT_TRUE(goes->isFinished());
    EXPECT_TRUE(goes->result().ok) << goes->result().error;

    // The scroll view has left the tree, so nothing of that class can show.
    auto never = play("wait-for-class ScrollView\n");
    advance(20);
    ASSERT_TRUE(never->isFinished());
    EXPECT_EQ(never->result().error, "line 1: no view of class ScrollView shows");
}

// std::to_string prints six decimals, so a line reads like "30.000000,90.000000", and the parser
// must take that as a point.
std::string pointText(Point point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

// A text shown in two places: only the view at the point counts.
TEST_F(ScriptPlayerTest, AWaitForATextAtAPointGoesOnOnceAViewThereShowsIt)
{
    // Ten points in from each corner, in screen coordinates, so the points land inside the button
    // and the field.
    const Point onButton = board->button->convertToScreen({10, 10});
    const Point onField = board->field->convertToScreen({10, 10});
    auto there = play("wait-for-at " + pointText(onButton) + " 提交\n");
    advance(1);
    ASSERT_TRUE(there->isFinished());
    EXPECT_TRUE(there->result().ok) << there->result().error;

    auto later = play("wait-for-at " + pointText(onField) + " 提交\n");
    advance(3);
    // The label and the button show the text, but the field at this point is still empty.
    EXPECT_FALSE(later->isFinished()) << "the title and the button show it elsewhere";
    board->field->setText("提交");
    advance(1);
    ASSERT_TRUE(later->isFinished());
    EXPECT_TRUE(later->result().ok) << later->result().error;

    // Nothing showing this text lies at 5,5, above and left of the title label.
    auto never = play("wait-for-at 5,5 提交\n");
    advance(20);
    ASSERT_TRUE(never->isFinished());
    EXPECT_EQ(never->result().error, "line 1: no view at 5,5 shows \"提交\"");
}

// A state shown by moving alone (a spinner, an icon animating): only the view at the point counts.
TEST_F(ScriptPlayerTest, AWaitForAStateAtAPointGoesOnOnceAViewThereHasIt)
{
    // Kept visible while stopped, so a stopped spinner is a view at the point that simply lacks
    // the state.
    auto spinner = std::make_shared<ActivityIndicator>(ActivityStyle::Gray);
    spinner->setHidesWhenStopped(false);
    spinner->setFrame({200, 300, 40, 40});
    board->view()->addSubview(spinner);
    const Point onSpinner = spinner->convertToScreen({20, 20});
    auto there = play("wait-for-state " + pointText(onSpinner) + " spinning\n");
    advance(3);
    EXPECT_FALSE(there->isFinished()) << "stopped";
    spinner->startAnimating();
    advance(1);
    ASSERT_TRUE(there->isFinished());
    EXPECT_TRUE(there->result().ok) << there->result().error;

    auto elsewhere = play("wait-for-state 5,5 spinning\n");
    advance(20);
    ASSERT_TRUE(elsewhere->isFinished());
    EXPECT_EQ(elsewhere->result().error, "line 1: no view at 5,5 is spinning");
}

// What load can stretch waits longer than the usual 15 s when the script says so, and still ends.
TEST_F(ScriptPlayerTest, WithinLetsTheNextStepWaitLongerAndStillEndsIt)
{
    // Three players at once: the usual one fails by 30 s, the one bounded by 60 s finds the text
    // at 31 s, and the one bounded by 40 s fails by 46 s, its error naming the second line, since
    // within is the first.
    auto usual = play("wait-for 已提交\n");
    auto patient = play("within 60\nwait-for 已提交\n");
    auto bounded = play("within 40\nwait-for 从未\n");
    advance(30);
    ASSERT_TRUE(usual->isFinished());
    EXPECT_EQ(usual->result().error, "line 1: no view shows \"已提交\"");
    EXPECT_FALSE(patient->isFinished());
    EXPECT_FALSE(bounded->isFinished());
    board->field->setText("已提交");
    advance(1);
    ASSERT_TRUE(patient->isFinished());
    EXPECT_TRUE(patient->result().ok) << patient->result().error;
    advance(15);
    ASSERT_TRUE(bounded->isFinished());
    EXPECT_EQ(bounded->result().error, "line 2: no view shows \"从未\"");
}

// A request of the screen, as far as the player sees it: sent, and answered or not yet.
class ScriptedRequest : public Cancellable {
public:
    // sending() stays true until the test marks it answered; cancel marks it answered too.
    bool answered = false;
    void cancel() override { answered = true; }
    bool sending() const override { return !answered; }
};

TEST_F(ScriptPlayerTest, AWaitForRepliesGoesOnOnceTheScreensRequestsAreAnswered)
{
    // A screen under a presented one: its request counts as much as the front's.
    auto cover = make<ScreenBoard>();
    // Presented without animation, so the cover is in front at once with the board beneath it.
    board->present(cover, false);
    auto below = std::make_shared<ScriptedRequest>(), front = std::make_shared<ScriptedRequest>();
    board->trackRequest(below);
    cover->trackRequest(front);
    auto player = play("wait-for-replies\nsnapshot answered\n");
    advance(3);
    // The front's reply alone is not enough: the one below still holds the wait at six seconds.
    front->answered = true;
    advance(3);
    EXPECT_FALSE(player->isFinished());
    below->answered = true;
    advance(1);
    ASSERT_TRUE(player->isFinished());
    EXPECT_TRUE(player->result().ok) << player->result().error;

    // Never answered, so this wait runs out at its bound.
    auto never = std::make_shared<ScriptedRequest>();
    cover->trackRequest(never);
    auto waiting = play("wait-for-replies\n");
    advance(20);
    ASSERT_TRUE(waiting->isFinished());
    EXPECT_EQ(waiting->result().error, "line 1: a request of the screen is still waiting for its reply");
}

// Each move the screen makes by itself, started as the picture is asked for: the picture comes
// at the move's end, never in the middle of it.
TEST_F(ScriptPlayerTest, APictureWaitsForTheMoveUnderWayToEnd)
{
    // The cases run in turn on one stack and one list, each undoing the one before (push then pop,
    // present then dismiss), so every move starts from a screen at rest.
    BoardStack* stack = board->navigationController();
    ASSERT_NE(stack, nullptr);
    auto list = std::make_shared<ScrollView>(Rect{0, 300, 320, 100});
    list->setContentSize({320, 1000});
    board->view()->addSubview(list);
    struct Case {
        const char* move;
        std::function<void()> start;
        double lasts;   // its duration, in seconds
    };
    const Case cases[] = {
        {"a screen pushed", [&] { stack->push(make<ScreenBoard>(), true); }, BoardStack::kPushDuration},
        {"a screen popped", [&] { stack->pop(true); }, BoardStack::kPushDuration},
        {"a screen presented", [&] { board->present(make<ScreenBoard>(), true); }, ViewController::kPresentDuration},
        {"a screen dismissed", [&] { board->dismiss(true); }, ViewController::kPresentDuration},
        {"a list scrolled to a place", [&] { list->setContentOffset({0, 400}, true); }, ScrollView::kScrollDuration},
        {"a view hidden at an animation's end", [&] { Animation::run(0.3, nullptr, [list](bool) { list->setHidden(true); }); }, 0.3},
    };
    for (const Case& c : cases) {
        c.start();
        auto player = play("snapshot moved\n");
        int movingInPicture = -1;
        // Records how many moves are under way when the picture is taken; -1 means none was taken.
        player->onSnapshot([&](const std::string&) { movingInPicture = Motion::underWay(); });
        // A tenth before the move ends, no picture yet.
        advance(c.lasts - 0.1);
        EXPECT_FALSE(player->isFinished()) << c.move;
        advance(1);
        ASSERT_TRUE(player->isFinished()) << c.move;
        EXPECT_TRUE(player->result().ok) << c.move << ": " << player->result().error;
        EXPECT_EQ(movingInPicture, 0) << c.move;
    }
    // The scroll and the hide at the animation's end both took effect, not only the waiting.
    EXPECT_EQ(list->contentOffset().y, 400);
    EXPECT_TRUE(list->isHidden());
}

// A remote picture a screen asked for (an avatar) shows once fetched: the picture waits for it.
TEST_F(ScriptPlayerTest, APictureWaitsForARemotePictureOnItsWay)
{
    // The avatar's request stalls at the server until released; the pump makes sure it is in
    // flight before the script starts.
    sim().http().script("files/avatars/2001.png", schoolsim::SimScript::stalled());
    bool arrived = false;
    WebImageCache::shared().load(sim().baseUrl() + "files/avatars/2001.png", [&](const WebPictureRef&) { arrived = true; });
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    auto player = play("snapshot avatar\n");
    advance(5);
    EXPECT_FALSE(player->isFinished()) << "taken before the avatar came";
    // Releasing lets the avatar arrive; only then may the picture be taken.
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return arrived; }));
    advance(1);
    ASSERT_TRUE(player->isFinished());
    EXPECT_TRUE(player->result().ok) << player->result().error;
}

// A picture waits for a web view's page while none has been built; a page built that shows no
// text (a style element never closed holds all of it) is taken at once.
TEST_F(ScriptPlayerTest, APictureWaitsForAWebPageToBeBuiltNotForItToShowText)
{
    // The slow page's first reply stalls, so while it loads no page is built; the blank page opens
    // a style element that never closes, so all its text sits inside it.
    sim().http().script("pages/slow.html", schoolsim::SimScript::replyWith(schoolsim::SimReply::text("<p>slow</p>", "text/html")).stallFirst());
    sim().http().script("pages/blank.html",
                        schoolsim::SimScript::replyWith(schoolsim::SimReply::text("<html><head><style>/*<p>hidden</p>", "text/html")));
    auto web = make<WebView>(Rect{0, 240, 320, 200});
    board->view()->addSubview(web);
    web->loadRequest(sim().baseUrl() + "pages/slow.html");
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    auto player = play("snapshot page\n");
    advance(5);
    EXPECT_FALSE(player->isFinished()) << "taken before the page was built";
    // The second load builds a page whose text is empty yet whose address is set, and that is
    // enough for the picture.
    web->loadRequest(sim().baseUrl() + "pages/blank.html");
    ASSERT_TRUE(pumpUntil([&] { return !web->isLoading(); }));
    EXPECT_EQ(web->displayText(), "");
    EXPECT_FALSE(web->pageAddress().empty());
    advance(1);
    ASSERT_TRUE(player->isFinished());
    EXPECT_TRUE(player->result().ok) << player->result().error;
    // Taken out and the stall released so that no request hangs on into later tests.
    web->removeFromSuperview();
    sim().http().releaseStalls();
}

TEST_F(ScriptPlayerTest, AWaitForStillnessGoesOnOnceTheMoveEndsAndFailsWhileOneGoesOn)
{
    // Animated, so the stack is moving when the script starts.
    board->navigationController()->push(make<ScreenBoard>(), true);
    auto player = play("wait-for-still\n");
    advance(0);
    EXPECT_FALSE(player->isFinished());
    // The push ends within its duration, and the quarter second after it lets the wait see that.
    advance(BoardStack::kPushDuration + 0.25);
    ASSERT_TRUE(player->isFinished());
    EXPECT_TRUE(player->result().ok) << player->result().error;

    // A move that never ends: neither the wait nor a picture goes on.
    Motion endless;
    // While this Motion lives the screen counts as moving, so both the wait and the picture fail
    // at the bound and no picture file is written.
    for (const char* line : {"wait-for-still\n", "snapshot never\n"}) {
        auto stuck = play(line);
        advance(20);
        ASSERT_TRUE(stuck->isFinished()) << line;
        EXPECT_EQ(stuck->result().error, "line 1: the screen is still moving") << line;
    }
    EXPECT_FALSE(std::filesystem::exists(dataDir() + "/pictures/never.png"));
}

// A finger put down while a screen slides lands on the screen that rests at the slide's end:
// never on the one sliding away (a tap half a second after a back is lost on a busy machine).
TEST_F(ScriptPlayerTest, ATouchWhileAScreenSlidesLandsOnTheScreenAtRest)
{
    BoardStack* stack = board->navigationController();
    ASSERT_NE(stack, nullptr);
    struct Case {
        const char* line;
        bool back;   // the screen on top slides back off; else a new one slides in
    };
    const Case cases[] = {
        {"tap 160,202\n", true},
        {"tap 提交\n", true},
        {"hold 160,202 0.1\n", true},
        {"tap 160,202\n", false},
        {"hold 160,202 0.1\n", false},
    };
    for (const Case& c : cases) {
        // A new form for each case, and the old one's presses reset, so each count belongs to this
        // case only.
        auto top = make<FormBoard>();
        board->presses = 0;
        // For a back, the push is settled without animation and only the pop slides; otherwise the
        // push itself slides in.
        if (c.back) {
            stack->push(top, false);
            advance(0);
            stack->pop(true);
        } else {
            stack->push(top, true);
        }
        // A quarter of the way through the slide, checked to be under way, so the touch truly
        // starts mid-slide.
        advance(BoardStack::kPushDuration / 4);
        ASSERT_GT(Motion::underWay(), 0) << c.line;
        auto player = play(c.line);
        advance(0);
        // Past the slide's end with a second to spare, so the touch, or the hold's lift, has
        // landed.
        advance(BoardStack::kPushDuration + 1);
        ASSERT_TRUE(player->isFinished()) << c.line;
        EXPECT_TRUE(player->result().ok) << c.line << player->result().error;
        // After a back the board underneath rests and the top leaves; after a push it is the other
        // way round.
        FormBoard& resting = c.back ? *board : *top;
        FormBoard& leaving = c.back ? *top : *board;
        EXPECT_EQ(resting.presses, 1) << c.line << (c.back ? " after a back" : " after a push");
        EXPECT_EQ(leaving.presses, 0) << c.line << (c.back ? " after a back" : " after a push");
        // The pushed form is taken off without animation, so the next case starts from the board
        // alone.
        if (!c.back) {
            stack->pop(false);
            advance(0);
        }
    }
}

TEST_F(ScriptPlayerTest, APictureOfAFocusedInputShowsItsCaret)
{
    tap(*board->field);
    // A blink and a tenth after the tap, the caret sits in the dark half of its blink.
    advance(InsertionCaret::kBlinkInterval + 0.1);
    ASSERT_NE(board->field->caret(), nullptr);
    ASSERT_FALSE(board->field->caret()->isLit()) << "the caret is in the dark half of its blink";
    auto player = play("snapshot focused\n");
    bool litInPicture = false;
    // Reads the caret at the moment of the picture; the picture must be taken while it is lit.
    player->onSnapshot([&](const std::string&) { litInPicture = board->field->caret() && board->field->caret()->isLit(); });
    advance(2);
    ASSERT_TRUE(player->isFinished());
    EXPECT_TRUE(player->result().ok) << player->result().error;
    EXPECT_TRUE(litInPicture);
}

TEST_F(ScriptPlayerTest, ASignalStepReachesTheScreenInFront)
{
    auto player = play("signal FormBoard.MY_NOTE\n");
    advance(1);
    ASSERT_TRUE(player->isFinished());
    EXPECT_TRUE(player->result().ok) << player->result().error;
    // Only this one signal reached the board; nothing else came to noted.
    EXPECT_EQ(board->signals, std::vector<std::string>{signalName("FormBoard", "MY_NOTE")});
}

TEST_F(ScriptPlayerTest, ASignalForAScreenUnderTheOneInFrontReachesThatScreen)
{
    // A plain screen pushed over the form, as a screen pushed at once over the one that made it.
    BoardStack* stack = board->navigationController();
    ASSERT_NE(stack, nullptr);
    // A plain ScreenBoard with no handler of its own, pushed at once over the form.
    auto cover = make<ScreenBoard>();
    stack->push(cover, false);
    // The first signal passes over the cover to the form; the second reaches the cover, which has
    // no handler for it, and the script still ends well.
    auto player = play("signal FormBoard.MY_NOTE\nsignal ScreenBoard.NOTHING\n");
    advance(1);
    ASSERT_TRUE(player->isFinished());
    EXPECT_TRUE(player->result().ok) << player->result().error;
    EXPECT_EQ(board->signals, std::vector<std::string>{signalName("FormBoard", "MY_NOTE")});
    // Neither signal moves the stack: the cover is still on top.
    EXPECT_EQ(stack->topViewController(), cover.get());
}

TEST_F(ScriptPlayerTest, StopsAtAStepThatCannotBeDone)
{
    struct Case {
        std::string script;
        std::string error;
    };
    // A tap whose text never shows fails at its bound; typing and the return key fail when no view
    // takes them. Each error is matched as the start of the message.
    const Case cases[] = {
        {"wait 1\ntap 不存在\nsnapshot never", "line 2: no view shows \"不存在\""},
        {"type abc", "line 1: nothing takes typing"},
        {"return", "line 1: nothing takes the return key"},
    };
    for (const Case& c : cases) {
        auto player = play(c.script);
        advance(20);
        ASSERT_TRUE(player->isFinished()) << c.script;
        EXPECT_FALSE(player->result().ok);
        EXPECT_EQ(player->result().error.rfind(c.error, 0), 0u) << player->result().error;
        // The player stops at the failing step, so later steps, pictures among them, never run.
        EXPECT_TRUE(player->snapshotPaths().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dataDir() + "/pictures/never.png"));
}

}  // namespace
