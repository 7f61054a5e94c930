#pragma once

#include <memory>
#include <optional>
#include <string>

class FaceSelectHost;
class FaceSelectView;
namespace platform {
struct Notice;
class SignalTextView;
class View;
}  // namespace platform

// The comment bar of the screens and panes that take comments, with its emoji panel, both made
// on first use: the emoji button, the input and "发表" (sending the owner's signals), in the
// owner's view. The bar rides on the keyboard on a phone, and sits right above the emoji panel
// while that shows.
class CommentInputBar {
public:
    static constexpr double kBarHeight = 50;
    static constexpr double kPanelHeight = 160;
    static constexpr double kBarsAbove = 64;

    // Where the owner's view lies and where the panel goes; the defaults suit a screen's view.
    struct Placement {
        // Each showing starts a new comment; otherwise the text stays until sent or cleared.
        bool clearsOnShow = true;
        // From the screen's top to the owner's view (the keyboard's top is in screen points).
        double barsAbove = kBarsAbove;
        // The view the panel lies over (null: the owner's view), and how far above its bottom
        // (for the owner's view: above the screen's bottom, less the bars above the view).
        platform::View* panelHost = nullptr;
        double panelBottomGap = kBarsAbove;
        // From the panel host's top to the owner's view, when the panel lies elsewhere.
        double panelHostAbove = 0;
        // The input grey with a plain border, as in the message lists, or white.
        bool greyInput = false;
    };

    CommentInputBar(platform::View& screenView, FaceSelectHost* host, std::string faceSignal, std::string sendSignal);
    CommentInputBar(platform::View& screenView, FaceSelectHost* host, std::string faceSignal, std::string sendSignal,
                    Placement placement);
    ~CommentInputBar();

    // Shown on top and focused.
    void show();
    // The keyboard and the emoji panel go, and the bar.
    void hide();
    // The emoji panel in place of the keyboard, the bar right above it.
    void openFaces();
    void hideFaces();
    // The emoji keyboard's keys: a face appended, the last face taken off.
    void appendFace(const std::string& token);
    void deleteFace();
    // The text to send, the bar closed; nothing for a blank text ("请输入评论内容").
    std::optional<std::string> commentToSend();
    // The keyboard's will-show and will-hide notices.
    void keyboardWillChangeFrame(const platform::Notice& notice);

    platform::View* bar() const { return bar_.get(); }
    platform::SignalTextView* field() const { return field_.get(); }
    FaceSelectView* facePanel() const { return faceChooseView_.get(); }

private:
    void build();
    platform::View& panelHost() const;

    platform::View& screenView_;
    FaceSelectHost* host_;
    std::string faceSignal_, sendSignal_;
    Placement placement_;
    std::shared_ptr<platform::View> bar_;
    std::shared_ptr<platform::SignalTextView> field_;
    std::shared_ptr<FaceSelectView> faceChooseView_;
};
