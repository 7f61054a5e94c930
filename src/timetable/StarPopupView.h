#pragma once

#include "platform/ui/View.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class BaseButton;

// The rating popup: a panel of five star buttons and "确  定" over the screen. A tapped star
// lights itself and those before it; the confirm button sends the detail screen's EVALUATE
// from within the popup, which the screen finds as the popup of the sending button.
class StarPopupView : public platform::View {
public:
    explicit StarPopupView(platform::Rect frame);

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kStars = 5;

    static std::string CLOSE();
    static std::string STAR();

    void loadContent();
    // 1 to 5 once a star was tapped.
    std::optional<int> score() const { return score_; }
    BaseButton* btnStar(int i) const { return btnStar_[static_cast<size_t>(i)].get(); }

    void handleUISignal_StarPopupView(platform::UISignal& signal);

private:
    void choose(int tag);

    std::array<std::shared_ptr<BaseButton>, kStars> btnStar_;
    std::optional<int> score_;
};
