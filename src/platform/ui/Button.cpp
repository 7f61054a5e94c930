/*
 * Resolves a title, title colour, image and background image for the control's current state from
 * per-state maps, falling back to the normal state. It lays out three lazily made subviews from
 * those values: a background image view, an image view and a one-line label. The image and the
 * title are placed side by side as one block aligned within the content area. Setters only store a
 * value and ask for layout; `layoutSubviews` reads everything back through the `current*` getters,
 * so a change in state shows on the next layout pass.
 */
#include "platform/ui/Button.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/gfx/TextMeasurer.h"

#include <algorithm>

namespace platform {

const ClassInfo& Button::classInfo()
{
    static const ClassInfo info("Button", &Control::classInfo());
    return info;
}

Button::Button() { setOpaque(false); }

Button::Button(Rect frame) : Control(frame) { setOpaque(false); }

Button::Button(ButtonType type) : type_(type)
{
    setOpaque(false);
    // Only the normal state gets this colour; other states reach it through the fallback in
    // `find`.
    if (type == ButtonType::System) titleColors_[StateNormal] = Color::rgb(0, 122, 255);
}

template <class T>
const T* Button::find(const std::map<unsigned, T>& values, unsigned state)
{
    // The exact state, then disabled, selected or highlighted alone, then normal.
    for (unsigned s : {state, state & StateDisabled, state & StateSelected, state & StateHighlighted}) {
        // A mask that comes out equal to StateNormal is skipped, so the normal entry is tried only
        // once, at the end. For Selected|Highlighted the order is the combined key, then Selected,
        // then Highlighted, then normal.
        if (s == StateNormal) continue;
        auto it = values.find(s);
        if (it != values.end()) return &it->second;
    }
    auto normal = values.find(StateNormal);
    return normal != values.end() ? &normal->second : nullptr;
}

template <class T>
T Button::lookup(const std::map<unsigned, T>& values, unsigned state)
{
    const T* value = find(values, state);
    // No entry, normal included, gives a default value: an empty string or a null image.
    return value ? *value : T{};
}

std::string Button::currentTitle() const { return lookup(titles_, state()); }
ImageRef Button::currentImage() const { return lookup(images_, state()); }
ImageRef Button::currentBackgroundImage() const { return lookup(backgrounds_, state()); }

void Button::setTitle(std::string title, unsigned state)
{
    titles_[state] = std::move(title);
    setNeedsLayout();
}

std::string Button::title(unsigned state) const
{
    // Exact state only, with no fallback; the `current*` getters are the ones that fall back to
    // normal.
    auto it = titles_.find(state);
    return it == titles_.end() ? std::string() : it->second;
}

void Button::setTitleColor(Color color, unsigned state)
{
    titleColors_[state] = color;
    setNeedsLayout();
}

Color Button::titleColor(unsigned state) const
{
    auto it = titleColors_.find(state);
    // Unlike `currentTitleColor`, an unset state here reads as white, even on a System button
    // whose normal colour is blue.
    return it == titleColors_.end() ? Color::white() : it->second;
}

Color Button::currentTitleColor() const
{
    const Color* color = find(titleColors_, state());
    return color ? *color : Color::white();
}

void Button::setTitleFont(Font font)
{
    titleFont_ = std::move(font);
    setNeedsLayout();
}

void Button::setImage(ImageRef image, unsigned state)
{
    images_[state] = std::move(image);
    setNeedsLayout();
}

void Button::setImageNamed(const std::string& name, unsigned state) { setImage(Image::named(name), state); }

ImageRef Button::image(unsigned state) const
{
    auto it = images_.find(state);
    return it == images_.end() ? nullptr : it->second;
}

void Button::setBackgroundImage(ImageRef image, unsigned state)
{
    backgrounds_[state] = std::move(image);
    setNeedsLayout();
}

void Button::setBackgroundImageNamed(const std::string& name, unsigned state)
{
    setBackgroundImage(Image::named(name), state);
}

ImageRef Button::backgroundImage(unsigned state) const
{
    auto it = backgrounds_.find(state);
    return it == backgrounds_.end() ? nullptr : it->second;
}

void Button::setContentHorizontalAlignment(HorizontalAlignment alignment)
{
    alignment_ = alignment;
    setNeedsLayout();
}

void Button::setContentEdgeInsets(EdgeInsets insets) { contentInsets_ = insets; setNeedsLayout(); }
void Button::setImageEdgeInsets(EdgeInsets insets) { imageInsets_ = insets; setNeedsLayout(); }
void Button::setTitleEdgeInsets(EdgeInsets insets) { titleInsets_ = insets; setNeedsLayout(); }

Label* Button::titleLabel()
{
    ensureParts();
    return titleLabel_.get();
}

ImageView* Button::imageView()
{
    ensureParts();
    return imageView_.get();
}

void Button::ensureParts()
{
    // The label serves as the marker that all three parts exist, since they are always made
    // together.
    if (titleLabel_) return;
    backgroundView_ = std::make_shared<ImageView>();
    imageView_ = std::make_shared<ImageView>();
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setTextAlignment(TextAlignment::Center);
    // Fixed z-order: the background is at the bottom and the title is on top, under any subviews
    // added later.
    insertSubviewAt(backgroundView_, 0);
    insertSubviewAt(imageView_, 1);
    insertSubviewAt(titleLabel_, 2);
}

Size Button::titleSize() const
{
    std::string t = currentTitle();
    // As its one-line label shows it: no more than a screen's width of it.
    return t.empty() ? Size{} : Label::shownSize(t, titleFont_, 1, 0);
}

Size Button::imageSize() const
{
    auto img = currentImage();
    return img ? img->size() : Size{};
}

static Rect inset(Rect r, EdgeInsets in)
{
    return {r.x + in.left, r.y + in.top, r.width - in.left - in.right, r.height - in.top - in.bottom};
}

Rect Button::imageRectForContentRect(Rect content) const
{
    Size img = imageSize(), title = titleSize();
    // Image and title are aligned as one block. For content at x 0 with width 100, a 20-wide image
    // and a 40-wide title, centring gives x = 20: the image starts at 20 and the title at 40.
    double total = img.width + title.width;
    double x = alignment_ == HorizontalAlignment::Left    ? content.x
               : alignment_ == HorizontalAlignment::Right ? content.maxX() - total
                                                          : content.x + (content.width - total) / 2;
    Rect r{x, content.midY() - img.height / 2, img.width, img.height};
    // Image insets only move the frame (left minus right, top minus bottom); they never change its
    // size.
    return {r.x + imageInsets_.left - imageInsets_.right, r.y + imageInsets_.top - imageInsets_.bottom, r.width,
            r.height};
}

Rect Button::titleRectForContentRect(Rect content) const
{
    Size img = imageSize(), title = titleSize();
    double total = img.width + title.width;
    double x = alignment_ == HorizontalAlignment::Left    ? content.x
               : alignment_ == HorizontalAlignment::Right ? content.maxX() - total
                                                          : content.x + (content.width - total) / 2;
    // The title is cut to the room left of the content after the image, never below zero. In the
    // example above that room is 60, so the 40-wide title keeps its width.
    double width = std::min(title.width, std::max(0.0, content.maxX() - x - img.width));
    Rect r{x + img.width, content.y, width, content.height};
    // Unlike the image insets, the title insets shrink the frame rather than shifting it.
    return inset(r, titleInsets_);
}

void Button::layoutSubviews()
{
    ensureParts();
    Rect content = inset(bounds(), contentInsets_);
    backgroundView_->setImage(currentBackgroundImage());
    // The background covers the whole bounds and ignores the content insets.
    backgroundView_->setFrame(bounds());
    backgroundView_->setHidden(!currentBackgroundImage());
    imageView_->setImage(currentImage());
    imageView_->setHidden(!currentImage());
    imageView_->setFrame(imageRectForContentRect(content));
    std::string t = currentTitle();
    titleLabel_->setText(t);
    titleLabel_->setFont(titleFont_);
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setHidden(t.empty());
    titleLabel_->setFrame(titleRectForContentRect(content));
}

Size Button::sizeThatFits(Size) const
{
    Size img = imageSize(), title = titleSize();
    // The width passed in is ignored. Image and title insets are not counted, only the content
    // insets.
    Size fit{img.width + title.width + contentInsets_.left + contentInsets_.right,
             std::max(img.height, title.height) + contentInsets_.top + contentInsets_.bottom};
    if (auto bg = currentBackgroundImage()) {
        // A background image larger than the content sets the minimum in each dimension.
        fit.width = std::max(fit.width, bg->size().width);
        fit.height = std::max(fit.height, bg->size().height);
    }
    return fit;
}

std::string Button::stateText() const
{
    std::string s = Control::stateText();
    // Adds the current image's name, separated by a space when the control already reported state
    // text.
    if (auto img = currentImage()) s += (s.empty() ? "" : " ") + std::string("image=") + img->name();
    return s;
}

}  // namespace platform
