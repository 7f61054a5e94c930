// The requests of the resource lists, the tests, their history and the gold screens.
#include "sweep/SweepFixture.h"

#include "campus/GoldHarness.h"

#include "campus/GlodRuleViewController.h"
#include "campus/PersonalCenterHeadView.h"
#include "campus/PersonalCenterViewController.h"
#include "campus/RankingViewController.h"
#include "campus/TeacherHomePageViewController.h"
#include "platform/ui/Button.h"

using namespace platform;

namespace {

// ---- the gold screens and a colleague's home page, each pushed over a first screen ----

class CampusSweep : public SweepFixture<CampusSweep, GoldHarness> {
public:
    using GoldHarness::pumpUntil;
    using GoldHarness::repliesHandled;
    using GoldHarness::requestsTo;
    using GoldHarness::tap;

    template <class T>
    T& open(std::shared_ptr<T> screen)
    {
        return *push(std::move(screen));
    }
    // The centre with both of its first replies handled, for a tap on its head.
    PersonalCenterViewController& openCentre()
    {
        auto& centre = open(make<PersonalCenterViewController>());
        EXPECT_TRUE(pumpUntil([&] {
            return requestsTo(PersonalCenterViewController::kSummaryPath).size() == 1 &&
                   requestsTo(PersonalCenterViewController::kHistoryPath).size() == 1 && repliesHandled();
        }));
        return centre;
    }
    PersonalCenterViewController* centre() const { return dynamic_cast<PersonalCenterViewController*>(shown()); }
    ViewController* shown() const { return stack_->viewControllers().back().get(); }
    bool inFront(const std::string& screenClass) const { return shown()->className() == screenClass; }
};

// The gold requests fail in silence: the screen stays as it was, without rows or numbers.
SweepShown staysSilent(CampusSweep& t, const std::string& screen)
{
    return SweepShown::silent().also(screen + " stays in front", [&t, screen] { return t.inFront(screen); });
}

CampusSweep::Row pushesSilently(const std::string& screen, const std::string& path,
                                std::function<void(CampusSweep&)> open)
{
    return {.screen = screen,
            .path = path,
            .trigger = std::move(open),
            .shows = [screen](CampusSweep& t, SweepFault) { return staysSilent(t, screen); }};
}

void openTeacherPage(CampusSweep& t)
{
    auto page = InterfaceResource::main().instantiate<TeacherHomePageViewController>("TeacherHomePageViewController");
    ASSERT_NE(page, nullptr);
    page->setDictTeacher(Value::dict(
        {{"id", 35}, {"userId", 350}, {"nickName", "王老师"}, {"friendStatus", 1}, {"schoolCode", "10001"}}));
    t.open(page);
}

const std::vector<CampusSweep::Row>& campusRows()
{
    static const std::vector<CampusSweep::Row> rows{
        pushesSilently("PersonalCenterViewController", PersonalCenterViewController::kSummaryPath,
                       [](CampusSweep& t) { t.open(make<PersonalCenterViewController>()); }),
        pushesSilently("PersonalCenterViewController", PersonalCenterViewController::kHistoryPath,
                       [](CampusSweep& t) { t.open(make<PersonalCenterViewController>()); }),
        pushesSilently("RankingViewController", RankingViewController::kRankingPath,
                       [](CampusSweep& t) { t.open(make<RankingViewController>()); }),
        // The rules are a page: a refused one leaves the view empty, and nothing else shows.
        pushesSilently("GlodRuleViewController", GlodRuleViewController::kRulesPath,
                       [](CampusSweep& t) { t.open(make<GlodRuleViewController>()); }),
        {
            // A failed mall address opens nothing, nor does a text that is no web address.
            .screen = "PersonalCenterViewController",
            .path = PersonalCenterViewController::kMallPath,
            .reach = [](CampusSweep& t) { t.openCentre(); },
            .trigger = [](CampusSweep& t) { t.tap(*t.centre()->headView()->lotteryButton()); },
            .shows = [](CampusSweep& t,
                        SweepFault) { return staysSilent(t, "PersonalCenterViewController"); },
        },
        {
            // Failures show the network alert or the server's text; no data has a tip of the
            // page's own.
            .screen = "TeacherHomePageViewController",
            .path = TeacherHomePageViewController::kListPath,
            .trigger = openTeacherPage,
            .shows =
                [](CampusSweep& t, SweepFault fault) {
                    SweepShown shown = fault == SweepFault::Status2
                                           ? SweepShown::tip("此无教程资源")
                                           : SweepShown::standard(fault, false, SweepShown::nothing());
                    return shown.also("the page stays in front",
                                      [&t] { return t.inFront("TeacherHomePageViewController"); });
                },
        },
    };
    return rows;
}

SWEEP_ROWS(CampusSweep, campusRows);

}  // namespace
