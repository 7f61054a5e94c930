#pragma once

#include "core/BaseBoard.h"

#include <memory>

class ContactListView;
class MessageView;
namespace platform {
class SignalSegmentedControl;
}

// The user's centre, tab 4 of both main screens: a segmented control over three panels, the
// conversations and two contact lists. Each panel is made at its first selection and kept; the
// chosen one comes to the front.
class UserCenterBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string MESSAGE();
    static std::string MY_STUDENT();
    static std::string MY_TEACHER();
    static std::string HIDE();

    platform::SignalSegmentedControl* segment() const { return segment_.get(); }
    MessageView* viewMessage() const { return viewMessage_.get(); }
    ContactListView* viewStudent() const { return viewStudent_.get(); }
    ContactListView* viewTeacher() const { return viewTeacher_.get(); }

    void handleUISignal_UserCenterBoard(platform::UISignal& signal);
    void handleUISignal_ScreenBoard(platform::UISignal& signal);

private:
    void buildSegment();
    platform::Rect panelFrame();
    void showMessages();
    template <class Panel>
    void showContacts(std::shared_ptr<ContactListView>& panel);

    std::shared_ptr<platform::SignalSegmentedControl> segment_;
    std::shared_ptr<MessageView> viewMessage_;
    std::shared_ptr<ContactListView> viewStudent_;
    std::shared_ptr<ContactListView> viewTeacher_;
};
