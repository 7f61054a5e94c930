#pragma once

#include "core/ContentPageReceiver.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

// A page of a scrolled strip: a touch that begins inside its sensitive rectangle sends
// clickContentPage with the page's index to its sender, when the sender takes it.
class BBXScrollContentView : public platform::View, public ContentPageReceiver {
public:
    using View::View;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    platform::Rect rectImage() const { return rectImage_; }
    void setRectImage(platform::Rect rect) { rectImage_ = rect; }
    // Any object; only one that is a ContentPageReceiver hears the touches.
    void setSender(platform::Responder* sender) { sender_ = sender; }
    platform::Responder* sender() const { return sender_.get(); }

    void touchesBegan(const platform::Touch& touch) override;
    // The page's own: nothing.
    void clickContentPage(const platform::Value& index) override;

private:
    int index_ = 0;
    platform::Rect rectImage_;
    platform::WeakRef<platform::Responder> sender_;
};
