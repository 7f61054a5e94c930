#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"
#include "platform/gfx/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SignalLabel;
}

// What the two result screens share: a scroll view holding what the reply draws, one request
// whose successful reply is drawn once, and the grids of students' names, five to a row.
class HistoryResultBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    // Replaces the base handling: none of these replies is the screen-cast's.
    void handleRequest(platform::FormRequest& request) override;

    void setDict(platform::Value record) { dict_ = std::move(record); }
    const platform::Value& dict() const { return dict_; }
    // The result of the last successful reply.
    const platform::Value& dictDetail() const { return dictDetail_; }

    // The names' column width: five columns between margins of 20.
    static double columnWidth();

protected:
    virtual std::string screenTitle() const = 0;
    // Called at CREATE_VIEWS, once the views are made.
    virtual void requestDetail() = 0;
    virtual void loadContent() = 0;
    virtual void willAppear() {}

    // A left-aligned label of the system font, added to the scroll view.
    platform::SignalLabel* addLabel(const std::string& text, double fontSize, platform::Color color,
                                    platform::Rect frame);
    void addLine(platform::Rect frame, platform::Color color);
    // Name j at (20 + C × (j mod 5), top + 20 × ⌊j / 5⌋, C, 20); the bottom of the last, none
    // without names.
    std::optional<double> addNameGrid(const std::vector<std::string>& names, double top, double fontSize,
                                      platform::Color color);
    void setContentHeight(double height);

private:
    void buildScrollView();

    platform::Value dict_;
    platform::Value dictDetail_;
};
