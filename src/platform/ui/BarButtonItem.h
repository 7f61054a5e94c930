#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// One item of a toolbar: a fixed or flexible space, or an image button calling its action
// with the item as sender. One item may stand in several toolbars (a shared space).
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    enum class Kind { FixedSpace, FlexibleSpace, Image };
    enum class Style { Plain, Bordered, Done };
    using Action = std::function<void(BarButtonItem&)>;

    static std::shared_ptr<BarButtonItem> fixedSpace(double width);
    static std::shared_ptr<BarButtonItem> flexibleSpace();
    static std::shared_ptr<BarButtonItem> image(std::string name, Style style, Action action);

    Kind kind() const { return kind_; }
    Style style() const { return style_; }
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }
    const std::string& imageName() const { return imageName_; }
    void trigger();

private:
    BarButtonItem(Kind kind, double width, std::string imageName, Style style, Action action);

    Kind kind_;
    double width_;
    std::string imageName_;
    Style style_;
    Action action_;
};

}  // namespace platform
