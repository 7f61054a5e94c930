#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {

class ImageView;
class Label;

enum class CellStyle { Default, Subtitle, Value1 };
enum class CellSelectionStyle { None, Blue, Gray, Default };

// A row of a table, reused by its identifier. Subviews of a row go in its content view; the
// default styles carry a text label, a detail label (subtitle style) and an image view.
class TableViewCell : public View {
public:
    TableViewCell(CellStyle style = CellStyle::Default, std::string reuseIdentifier = {});

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    CellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    View* contentView() const { return contentView_.get(); }
    Label* textLabel();
    Label* detailTextLabel();
    ImageView* imageView();

    void setBackgroundView(std::shared_ptr<View> view);
    View* backgroundView() const { return background_.get(); }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    View* selectedBackgroundView() const { return selectedBackground_.get(); }
    CellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(CellSelectionStyle style) { selectionStyle_ = style; }

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // Before the table hands the row out again.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    std::string stateText() const override;

    void draw(Painter& painter, Rect dirty) override;

private:
    CellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_, detailLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> background_, selectedBackground_;
    CellSelectionStyle selectionStyle_ = CellSelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace platform
