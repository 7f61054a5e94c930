#pragma once

#include "core/BaseBoard.h"

#include <memory>
#include <string>

namespace platform {
class SignalTextView;
}

// Feedback to the school: a free text sent with "完成" (a blank one is refused here). A tap
// on the text puts the keyboard away and the next brings it back.
class FeedbackBoard : public BaseBoard {
public:
    static constexpr const char* kFeedbackPath = "/app/user/add_feed_back.action";
    static constexpr int kTagFeedback = 9527;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string HIDE();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_FeedbackBoard(platform::UISignal& signal);
    // Not passed on to the base screen: this screen's only request is its own.
    void handleRequest(platform::FormRequest& request) override;

    bool isHide() const { return isHide_; }
    std::shared_ptr<platform::SignalTextView> myTextView;

private:
    void createViews();
    void toggleKeyboard();
    void send();

    bool isHide_ = false;
    // The feedback on its way; a second "完成" meanwhile sends nothing.
    std::weak_ptr<platform::FormRequest> sending_;
};
