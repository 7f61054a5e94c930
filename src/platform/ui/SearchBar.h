/*
 * Declares the search bar and the delegate interface it reports to. Every delegate method has a
 * default body, and should-begin-editing allows by default, so a delegate overrides only what it
 * needs. SearchBar inherits TextFieldDelegate privately: only the bar itself registers as its
 * field's delegate, and the four text-field callbacks stay private.
 */
#pragma once

#include "platform/gfx/Image.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>

namespace platform {

class Button;
class ImageView;
class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual void searchBarTextDidChange(SearchBar&, const std::string&) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

// A search field with an optional cancel button ("取消") beside it.
class SearchBar : public View, private TextFieldDelegate {
public:
    // The default frame is 320×44.
    explicit SearchBar(Rect frame = {0, 0, 320, 44});

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    std::string text() const;
    void setText(std::string text);
    void setPlaceholder(std::string placeholder);
    void setDelegate(SearchBarDelegate* delegate) { delegate_ = delegate; }
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    void setBackgroundImage(ImageRef image);
    // These expose the bar's own subviews for styling; the bar's shared_ptr members hold them for
    // the bar's lifetime.
    TextField* searchField() const { return field_.get(); }
    Button* cancelButton() const { return cancel_.get(); }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void layoutSubviews() override;

private:
    std::shared_ptr<ImageView> background_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    WeakRef<SearchBarDelegate> delegate_;
    // Read by layoutSubviews to size and hide the cancel button.
    bool showsCancel_ = false;

    bool textFieldShouldBeginEditing(TextField&) override;
    void textFieldDidBeginEditing(TextField&) override;
    void textFieldDidEndEditing(TextField&) override;
    bool textFieldShouldReturn(TextField&) override;
};

}  // namespace platform
