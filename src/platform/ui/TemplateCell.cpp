/*
 * Builds a view's subviews from a JSON layout template. loadTemplate reads the template resource,
 * and loadTemplateText parses it, drops the views built before, and creates one view per element
 * with a type-specific builder and a merged style. The common properties are then applied, and
 * buttons with an id are wired to send a signal. Each element keeps its id, view and template
 * frame, which element() uses for lookups and relayout() uses to restore frames. Subclasses load
 * the template named after their class when they are created.
 */
#include "platform/ui/TemplateCell.h"

#include "platform/base/JsonCodec.h"
#include "platform/base/Log.h"
#include "platform/gfx/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TemplateStyle.h"
#include "platform/ui/UISignal.h"

#include <algorithm>

namespace platform {

namespace {
Rect readFrame(const Value& v)
{
    // The value is read as an array of four numbers in the order x, y, width, height.
    return {v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble()};
}

// The element's style: its class's entries, then its own over them.
Value styleOf(const Value& element, const Value& styles)
{
    Value style = Value::dict();
    for (const auto& name : {element["class"].toText()})
        for (const auto& [k, v] : styles[name].items()) style.set(k, v);
    for (const auto& [k, v] : element["style"].items()) style.set(k, v);
    return style;
}

std::optional<Color> colorKey(const Value& style, const char* key)
{
    // A missing key and a text that parseColor rejects both give nullopt, so the caller leaves the
    // colour unchanged.
    if (!style.has(key)) return std::nullopt;
    return TemplateStyle::parseColor(style[key].toText());
}

ContentMode contentMode(const std::string& name)
{
    if (name == "aspect-fit") return ContentMode::AspectFit;
    if (name == "aspect-fill") return ContentMode::AspectFill;
    if (name == "center") return ContentMode::Center;
    // An unknown or empty mode name falls back to ScaleToFill.
    return ContentMode::ScaleToFill;
}

void setImageIf(const Value& element, const char* key, const std::function<void(ImageRef)>& set)
{
    // The image is looked up by name only when the key is present.
    if (element.has(key)) set(Image::named(element[key].toText()));
}

std::shared_ptr<View> buildLabel(const Value& element, const Value& style)
{
    auto label = std::make_shared<Label>();
    label->setFont(TemplateStyle::readFont(style));
    label->setText(element["text"].toText());
    if (auto c = colorKey(style, "color")) label->setTextColor(*c);
    // Any value other than "center" or "right", including a missing one, aligns left.
    std::string align = style["text-align"].toText();
    label->setTextAlignment(align == "center" ? TextAlignment::Center
                            : align == "right" ? TextAlignment::Right
                                               : TextAlignment::Left);
    if (style.has("lines")) label->setNumberOfLines(style["lines"].toInt32());
    return label;
}

std::shared_ptr<View> buildButton(const Value& element, const Value& style)
{
    auto button = std::make_shared<Button>();
    button->setTitleFont(TemplateStyle::readFont(style));
    button->setTitle(element["title"].toText());
    // The selected-state title is set only when the element gives one; otherwise the normal title
    // applies.
    if (element.has("title-selected")) button->setTitle(element["title-selected"].toText(), StateSelected);
    if (auto c = colorKey(style, "color")) button->setTitleColor(*c);
    if (auto c = colorKey(style, "color-selected")) button->setTitleColor(*c, StateSelected);
    setImageIf(element, "image", [&](ImageRef i) { button->setImage(i); });
    setImageIf(element, "image-selected", [&](ImageRef i) { button->setImage(i, StateSelected); });
    setImageIf(element, "image-highlighted", [&](ImageRef i) { button->setImage(i, StateHighlighted); });
    setImageIf(element, "background-image", [&](ImageRef i) { button->setBackgroundImage(i); });
    setImageIf(element, "background-image-selected", [&](ImageRef i) { button->setBackgroundImage(i, StateSelected); });
    return button;
}

std::shared_ptr<View> buildImage(const Value& element, const Value& style)
{
    auto image = std::make_shared<ImageView>();
    setImageIf(element, "image", [&](ImageRef i) { image->setImage(i); });
    // "image-selected" and "image-highlighted" both set the highlighted image, so when both are
    // given the later "image-highlighted" wins.
    setImageIf(element, "image-selected", [&](ImageRef i) { image->setHighlightedImage(i); });
    setImageIf(element, "image-highlighted", [&](ImageRef i) { image->setHighlightedImage(i); });
    image->setContentMode(contentMode(style["content-mode"].toText()));
    return image;
}
}  // namespace

const ClassInfo& TemplateCell::classInfo()
{
    static const ClassInfo info("TemplateCell", &View::classInfo());
    return info;
}

// The cell is not opaque, so areas that no element covers show what lies behind it.
TemplateCell::TemplateCell() { setOpaque(false); }

void TemplateCell::didCreate()
{
    // Only subclasses load a template automatically, named after their class; a plain TemplateCell
    // must call loadTemplate itself.
    if (className() != "TemplateCell") loadTemplate(className());
}

bool TemplateCell::loadTemplate(const std::string& name)
{
    // The text is read from the "templates" resources as <name>.json. When it is missing, the call
    // logs and returns false and keeps the elements built before.
    auto text = Bundle::readText(name, "json", "templates");
    if (!text) {
        debugLog("template %s not found\n", name.c_str());
        return false;
    }
    return loadTemplateText(name, *text);
}

bool TemplateCell::loadTemplateText(const std::string& name, const std::string& json)
{
    Value doc = JsonCodec::parse(json);
    // The parse is checked before anything is removed, so a bad template also leaves the current
    // elements in place.
    if (!doc.isDict()) {
        debugLog("template %s does not parse\n", name.c_str());
        return false;
    }
    for (auto& e : elements_) e.view->removeFromSuperview();
    elements_.clear();
    templateName_ = name;
    // The cell's own frame changes only when the template gives one.
    if (doc.has("frame")) setFrame(readFrame(doc["frame"]));
    Value styles = doc["styles"];
    for (const Value& element : doc["elements"].elements()) {
        std::string type = element["type"].toText();
        std::string id = element["id"].toText();
        Value style = styleOf(element, styles);
        // A missing or unknown type builds a plain View, which still takes its frame, background
        // colour and corner radius.
        std::shared_ptr<View> view = type == "button" ? buildButton(element, style)
                                     : type == "label" ? buildLabel(element, style)
                                     : type == "image" ? buildImage(element, style)
                                                       : std::make_shared<View>();
        Rect frame = readFrame(element["frame"]);
        view->setFrame(frame);
        view->setHidden(element["hidden"].toBool());
        view->setTag(element["tag"].toInt32());
        if (auto c = colorKey(style, "background-color")) view->setBackgroundColor(*c);
        if (style.has("corner-radius")) view->setCornerRadius(style["corner-radius"].toDouble());
        // A signal is wired only for a button with a non-empty id, and not when "signal" is
        // present and false. For example, id "btn-tab0" becomes key "btn_tab0" for signalName.
        if (auto* button = dynamic_cast<Button*>(view.get()); button && !id.empty() &&
                                                             !(element.has("signal") && !element["signal"].toBool())) {
            std::string key = id;
            std::replace(key.begin(), key.end(), '-', '_');
            std::string signal = signalName(name, key);
            // The lambda captures the signal name by value, so each button sends its own signal
            // after this loop moves on.
            button->addAction(TouchUpInside, [signal](Control& sender) { sender.sendUISignal(signal); });
        }
        addSubview(view);
        // The template frame is recorded so that relayout() can undo later moves.
        elements_.push_back({id, view, frame});
    }
    return true;
}

View* TemplateCell::element(std::string_view id) const
{
    // Only one leading '#' is removed. The search runs in template order, so with a duplicate id
    // the first element wins.
    if (id.starts_with("#")) id.remove_prefix(1);
    for (const auto& e : elements_)
        if (e.id == id) return e.view.get();
    return nullptr;
}

std::vector<View*> TemplateCell::elements() const
{
    std::vector<View*> views;
    for (const auto& e : elements_) views.push_back(e.view.get());
    return views;
}

void TemplateCell::relayout()
{
    // This restores only frames; hidden state, text and selection set later are kept.
    for (auto& e : elements_) e.view->setFrame(e.frame);
}

}  // namespace platform
