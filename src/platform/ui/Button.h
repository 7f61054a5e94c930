/*
 * Declares a control button that keeps per-state titles, title colours, images and background
 * images. It exposes the background, image and label subviews plus two overridable placement
 * hooks. Getters taking a state return only that state's own value; the `current` getters resolve
 * through the fallback order for the live state. The subview pointers stay null until the first
 * layout or the first call to `titleLabel` or `imageView`.
 */
#pragma once

#include "platform/ui/Control.h"
#include "platform/gfx/Image.h"

#include <map>
#include <string>

namespace platform {

class ImageView;
class Label;

enum class ButtonType { Custom, System };
enum class HorizontalAlignment { Left, Center, Right };

// A button with a title, an image and a background image per state (normal, highlighted,
// selected, disabled; a state without its own value shows the normal one).
class Button : public Control {
public:
    Button();
    explicit Button(Rect frame);
    // A System button starts with a blue normal title colour. Every other type starts with no
    // title colour, which reads as white.
    explicit Button(ButtonType type);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    ButtonType buttonType() const { return type_; }

    void setTitle(std::string title, unsigned state = StateNormal);
    std::string title(unsigned state = StateNormal) const;
    std::string currentTitle() const;
    void setTitleColor(Color color, unsigned state = StateNormal);
    Color titleColor(unsigned state = StateNormal) const;
    Color currentTitleColor() const;
    void setTitleFont(Font font);
    const Font& titleFont() const { return titleFont_; }

    void setImage(ImageRef image, unsigned state = StateNormal);
    void setImageNamed(const std::string& name, unsigned state = StateNormal);
    ImageRef image(unsigned state = StateNormal) const;
    ImageRef currentImage() const;
    void setBackgroundImage(ImageRef image, unsigned state = StateNormal);
    void setBackgroundImageNamed(const std::string& name, unsigned state = StateNormal);
    ImageRef backgroundImage(unsigned state = StateNormal) const;
    ImageRef currentBackgroundImage() const;

    HorizontalAlignment contentHorizontalAlignment() const { return alignment_; }
    void setContentHorizontalAlignment(HorizontalAlignment alignment);
    void setContentEdgeInsets(EdgeInsets insets);
    void setImageEdgeInsets(EdgeInsets insets);
    void setTitleEdgeInsets(EdgeInsets insets);
    bool showsTouchWhenHighlighted() const { return glow_; }
    // Only stored and returned by this class; layout does not read it.
    void setShowsTouchWhenHighlighted(bool glow) { glow_ = glow; }

    // The label and image view inside, made on first use.
    Label* titleLabel();
    ImageView* imageView();

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    std::string displayText() const override { return currentTitle(); }
    std::string stateText() const override;

protected:
    // Where the image and the title go within the content area; subclasses may move them.
    virtual Rect imageRectForContentRect(Rect content) const;
    // Both hooks receive the bounds already reduced by the content insets, and each is called on
    // every layout pass.
    virtual Rect titleRectForContentRect(Rect content) const;

private:
    // Returns the value for the state by the fallback order, or null when even normal is unset.
    template <class T>
    static const T* find(const std::map<unsigned, T>& values, unsigned state);
    template <class T>
    static T lookup(const std::map<unsigned, T>& values, unsigned state);

    ButtonType type_ = ButtonType::Custom;
    // All four maps are keyed by the state bitmask exactly as it was passed to the setter, so
    // combined states get their own entries.
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, ImageRef> images_;
    std::map<unsigned, ImageRef> backgrounds_;
    Font titleFont_ = Font::system(15);
    HorizontalAlignment alignment_ = HorizontalAlignment::Center;
    EdgeInsets contentInsets_, imageInsets_, titleInsets_;
    bool glow_ = false;
    // Null until `ensureParts` runs; after that all three are subviews of the button for its
    // lifetime.
    std::shared_ptr<ImageView> backgroundView_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> titleLabel_;

    Size titleSize() const;
    Size imageSize() const;
    void ensureParts();
};

}  // namespace platform
