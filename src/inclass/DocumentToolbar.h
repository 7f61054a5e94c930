#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Button;
class Control;
}  // namespace platform

class DocumentToolbarDelegate;

// The document's own toolbar across the top of its screen: a close button that hands the
// closing to the delegate.
class DocumentToolbar : public platform::View {
public:
    static constexpr double kHeight = 44;
    static constexpr const char* kDone = "关闭";

    // As wide as the frame, kHeight high.
    DocumentToolbar(platform::Rect frame, DocumentToolbarDelegate* delegate);

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    DocumentToolbarDelegate* delegate() const { return delegate_.get(); }
    platform::Button* doneButton() const { return doneButton_.get(); }

private:
    platform::WeakRef<DocumentToolbarDelegate> delegate_;
    std::shared_ptr<platform::Button> doneButton_;

    void done(platform::Control& sender);
};
