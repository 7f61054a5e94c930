#pragma once

#include "core/BaseBoard.h"

#include <cstddef>
#include <memory>

class CreateAccountView;
class PublicInfoView;
class PublicPane;
class SchoolPublicView;
namespace platform {
class ImageView;
class SignalSegmentedControl;
}  // namespace platform

// "公众号", tab 3 of the main screen: three panes in one place under a segment strip, the
// message feed of all public accounts, the school's accounts and the application for a new
// one. Each pane is made at its first choice and kept; "newPublicInfo" brings the feed back and
// loads it afresh.
class PublicBoard : public BaseBoard {
public:
    ~PublicBoard() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string INFO();
    static std::string PUBLIC();
    static std::string CREATE();

    platform::SignalSegmentedControl* segment() const { return segment_.get(); }
    PublicInfoView* viewPublicInfo() const;
    SchoolPublicView* viewSchoolPublic() const;
    CreateAccountView* viewCreate() const;

    // The message's pictures full screen, from the tapped one.
    void showFullImage(const platform::Value& pics, platform::ImageView& imgV, size_t index);

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_PublicBoard(platform::UISignal& signal);

private:
    void loadContent();
    platform::Rect paneFrame();
    // Made at the first choice, then brought to the front.
    template <class Pane>
    Pane& showPane(std::shared_ptr<PublicPane>& pane);
    void hideApplicationKeyboard();

    std::shared_ptr<platform::SignalSegmentedControl> segment_;
    std::shared_ptr<PublicPane> viewPublicInfo_, viewSchoolPublic_, viewCreate_;
};
