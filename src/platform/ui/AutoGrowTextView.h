#pragma once

#include "platform/ui/TextView.h"

#include <memory>
#include <string>

namespace platform {

class AutoGrowTextView;

class AutoGrowTextViewDelegate {
public:
    virtual ~AutoGrowTextViewDelegate() = default;
    // The height the view is about to take, before it changes.
    virtual void growingTextViewWillChangeHeight(AutoGrowTextView&, double /*height*/) {}
    virtual void growingTextViewDidChangeHeight(AutoGrowTextView&, double /*height*/) {}
    // Every change of the text, typed or set by the program.
    virtual void growingTextViewDidChange(AutoGrowTextView&) {}
    virtual void growingTextViewDidBeginEditing(AutoGrowTextView&) {}
    virtual void growingTextViewDidEndEditing(AutoGrowTextView&) {}
};

// A text input that grows with its text from the minimum to the maximum number of lines
// (1 to 6 unless set) and scrolls inside beyond that.
class AutoGrowTextView : public View, private TextViewDelegate {
public:
    explicit AutoGrowTextView(Rect frame = {});

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    const std::string& text() const { return textView_->text(); }
    void setText(std::string text);
    void setPlaceholder(std::string placeholder) { textView_->setPlaceholder(std::move(placeholder)); }
    void setFont(Font font);
    const Font& font() const { return textView_->font(); }
    void setReturnKeyType(ReturnKeyType type) { textView_->setReturnKeyType(type); }
    void setMinNumberOfLines(int lines);
    void setMaxNumberOfLines(int lines);
    int minNumberOfLines() const { return minLines_; }
    int maxNumberOfLines() const { return maxLines_; }
    void setDelegate(AutoGrowTextViewDelegate* delegate) { delegate_ = delegate; }
    TextView* internalTextView() const { return textView_.get(); }

    // The height for the current text.
    double fittingHeight() const;

    bool becomeFirstResponder() override { return textView_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return textView_->resignFirstResponder(); }
    void layoutSubviews() override;
    std::string displayText() const override { return text(); }

private:
    std::shared_ptr<TextView> textView_;
    WeakRef<AutoGrowTextViewDelegate> delegate_;
    int minLines_ = 1, maxLines_ = 6;

    void refreshHeight(bool tell);
    void textViewDidChange(TextView&) override;
    void textViewDidBeginEditing(TextView&) override;
    void textViewDidEndEditing(TextView&) override;
};

}  // namespace platform
