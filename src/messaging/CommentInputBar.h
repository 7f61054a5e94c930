#pragma once

#include <memory>
#include <string>

class FaceSelectHost;
class FaceSelectView;
namespace platform {
class Notice;
class SignalTextView;
class View;
}  // namespace platform

// The input bar of a comment screen with its emoji panel, both made on first use in the
// screen's view: the emoji button, the input and "发表" (sending the screen's signals). The bar
// rides on the keyboard on a phone, and sits right above the emoji panel while that shows.
class CommentInputBar {
public:
    static constexpr double kBarHeight = 50;
    static constexpr double kPanelHeight = 160;
    static constexpr double kBarsAbove = 64;

    CommentInputBar(platform::View& screenView, FaceSelectHost* host, std::string faceSignal, std::string sendSignal);
    ~CommentInputBar();

    // Emptied, shown on top and focused: each showing starts a new comment.
    void show();
    // The keyboard and the emoji panel go, and the bar.
    void hide();
    // The emoji panel in place of the keyboard, the bar right above it.
    void openFaces();
    // The keyboard's will-show and will-hide notices.
    void keyboardWillChangeFrame(const platform::Notice& notice);

    platform::View* bar() const { return bar_.get(); }
    platform::SignalTextView* field() const { return field_.get(); }
    FaceSelectView* facePanel() const { return faceChooseView_.get(); }

private:
    void build();

    platform::View& screenView_;
    FaceSelectHost* host_;
    std::string faceSignal_, sendSignal_;
    std::shared_ptr<platform::View> bar_;
    std::shared_ptr<platform::SignalTextView> field_;
    std::shared_ptr<FaceSelectView> faceChooseView_;
};
