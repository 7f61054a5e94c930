#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

#include <array>
#include <memory>
#include <set>
#include <string>

class AttributedLabel;

namespace platform {
class Label;
class SignalButton;
}  // namespace platform

// The roll call of one lesson: the students four to a row, signed or not, a tap flipping one on
// the school server, the attendance counts the server computes, and the way to the
// sign-assistant screen. Everything is fetched once, when the views are built.
class CheckinBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string DONE();
    static std::string CHECK_IN();

    static constexpr int kTagStudentList = 9527;
    static constexpr int kTagFlip = 9528;
    static constexpr int kTagAttendance = 1000;
    static constexpr double kRowHeight = 90;

    // The lesson (a scheduled-lesson record), kept as given.
    void setDictCourse(platform::Value lesson) { dictCourse_ = std::move(lesson); }
    const platform::Value& dictCourse() const { return dictCourse_; }

    const platform::Value& arrayStudent() const { return arrayStudent_; }
    const std::string& power() const { return power_; }
    AttributedLabel* lab(int index) const { return labs_.at(static_cast<size_t>(index)).get(); }
    platform::SignalButton* btnDone() const { return btnDone_.get(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_CheckinBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    // Gives one range of the label's text a font and a colour; the rest keeps the label's own.
    static void fuwenbenLabel(AttributedLabel& label, const platform::Font& font, long location, long length,
                              platform::Color color);

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }

private:
    void loadContent();
    void addCountStrip(double width);
    void addGrid(double width, double height);
    void addDoneButton();
    void getStudentList();
    void getCheckInCount();
    void flip(const platform::Value& record);
    void applyFlip(const platform::FormRequest& request);
    void courseCountShow(const platform::Value& record);
    void jumpAouth();

    platform::Value dictCourse_;
    platform::Value arrayStudent_ = platform::Value::array();
    std::string power_;
    platform::Value dictSel_;
    // The sign records (`id`) whose flip is on its way: one flip at a time per student.
    std::set<std::string> flipsOut_;
    std::array<std::shared_ptr<AttributedLabel>, 3> labs_;
    std::shared_ptr<platform::SignalButton> btnDone_;
};
