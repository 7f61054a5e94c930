#pragma once

#include "platform/base/RunLoop.h"
#include "platform/gfx/Geometry.h"
#include "platform/web/HtmlPage.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

// Makes pages off the run loop, on the HTML engine's thread: a page is parsed there, its
// pictures are asked for on the run loop (those the cache holds have their sizes at once), then
// it is laid out at the viewport and made ready to show there, and arrives on the run loop. A
// page costs the engine what it costs, but never freezes a screen.
//
// A new build replaces the one under way (its page never arrives), and so does going away;
// the engine's steps run one at a time, but one whose build was dropped while the engine is still
// at it holds no later build back (that thread is left to finish it). The engine has a few
// threads at most, so that a slow page opened and left again and again costs no more than
// those: a build waits for one of them, and one dropped before it started never starts.
//
// A step the engine is still at after kBudget (on the run loop's clock) is given up: its page
// arrives as none, and its thread, which may never come back, is left to it without holding later
// builds back, up to kMostGivenUp such threads at once.
class PageBuilder {
public:
    // Builds on the engine's threads at once: the one wanted and those left to finish.
    static constexpr size_t kMostBuildsAtOnce = 3;
    static constexpr RunLoop::Duration kBudget = std::chrono::seconds(20);
    static constexpr size_t kMostGivenUp = 4;

    using Arrival = std::function<void(std::shared_ptr<HtmlPage>)>;
    enum class Missing { LayOut, Stop };   // a page listing stylesheets not among those given

    PageBuilder() = default;
    ~PageBuilder();
    PageBuilder(const PageBuilder&) = delete;
    PageBuilder& operator=(const PageBuilder&) = delete;

    // The page arrives laid out; or only parsed when it failed, or when it lists missing
    // stylesheets and `missing` says to stop there; or as null when the build was given up.
    void build(HtmlPage::Source source, Size viewport, Missing missing, Arrival arrival);
    void cancel();
    bool isBuilding() const { return current_ != nullptr; }

    // Builds in the whole program whose page has neither arrived nor been dropped (tests wait
    // for none).
    static size_t underWay();
    // Layouts the engine has begun in the whole program so far (tests wait for the engine to be
    // at a page).
    static size_t layoutsBegun();
    // The engine's threads in the whole program.
    static size_t engineThreads();
    // Test hook: while held, builds started meanwhile wait before each step; releasing lets
    // every held build go.
    static void holdForTest(bool held);
    // Test hook: the next build started waits before each step until holdForTest(false).
    static void holdNextBuildForTest();

    struct Job;

private:
    void stepBegan();
    void stepEnded();
    void giveUp();
    void arrive(std::shared_ptr<HtmlPage> page);

    std::shared_ptr<int> current_;   // the build under way holds it weakly
    std::shared_ptr<Timer> budget_;  // for the step the engine is at
    Arrival arrival_;
};

}  // namespace platform
