#pragma once

#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Label;
class SignalScrollView;
}  // namespace platform

// The lessons of one day on a vertical scale of periods: a rail of period numbers on the left
// and one framed block per lesson spanning its periods, with its name, building, classroom and
// buttons. Its owner hands it the day's list and asks it to rebuild; it sends no requests.
// Taps on a block become its own signals, which it answers itself by pushing the lesson's
// screen on the main screen's stack.
//
//   auto day = platform::make<ScheduleView>(frame);
//   day->setArrayCourse(reply.result());
//   day->loadContent();
class ScheduleView : public platform::View {
public:
    ScheduleView();
    explicit ScheduleView(platform::Rect frame);

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // Signals, each with the lesson record as object.
    static std::string DETAIL();
    static std::string WRITE();
    static std::string CHECKIN();
    static std::string LOCATION();

    static constexpr double kPeriodHeight = 60;
    static constexpr double kRailWidth = 35;
    static constexpr long long kMinPeriods = 18;
    // A record claiming more periods than a day can hold draws no more rows than this.
    static constexpr long long kMaxPeriods = 99;

    // The lessons to draw, in the server's order; anything but a list draws none.
    void setArrayCourse(platform::Value lessons) { arrayCourse_ = std::move(lessons); }
    const platform::Value& arrayCourse() const { return arrayCourse_; }

    // Discards what was drawn and draws the rail and the blocks for the list, with the role
    // and the clock as they are now.
    void loadContent();

    void handleUISignal_ScheduleView(platform::UISignal& signal);

    // What the last rebuild drew: the scroll container and one rail label per row.
    platform::SignalScrollView* myScrollView() const { return myScrollView_.get(); }
    const std::vector<std::shared_ptr<platform::Label>>& lbLeft() const { return lbLeft_; }

private:
    void drawRail(long long rows);
    void drawBlock(const platform::Value& record, bool teacher, bool today, int minuteNow);
    void highlight(long long firstRow, long long lastRow);
    void addActions(platform::View& block, const platform::Value& record, bool teacher);
    void addTexts(platform::View& block, const platform::Value& record);

    platform::Value arrayCourse_;
    std::shared_ptr<platform::SignalScrollView> myScrollView_;
    std::vector<std::shared_ptr<platform::Label>> lbLeft_;
};
