/*
 * Builds a table row view with a fixed 320 by 44 starting frame and a content view that always
 * fills it. The text label, detail label and image view are created only on first access and are
 * placed in the content view. Selection and highlight only store state and ask for layout, and
 * layoutSubviews then positions the subviews by cell style and shows or hides the selected
 * background. Drawing hands the separator line to whatever view is the cell's superview.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform {

const ClassInfo& TableViewCell::classInfo()
{
    static const ClassInfo info("TableViewCell", &View::classInfo());
    return info;
}

TableViewCell::TableViewCell(CellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier))
{
    setBackgroundColor(Color::white());
    // The content view starts at the cell's bounds, and FlexibleSize keeps it following the cell's
    // size; layoutSubviews also sets it to the bounds again.
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setAutoresizingMask(FlexibleSize);
    addSubview(contentView_);
}

Label* TableViewCell::textLabel()
{
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        // Default style uses an 18-point bold font and the other styles use 16 points.
        textLabel_->setFont(Font::boldSystem(style_ == CellStyle::Default ? 18 : 16));
        contentView_->addSubview(textLabel_);
        // The new label has no frame until layoutSubviews runs, so layout is requested.
        setNeedsLayout();
    }
    return textLabel_.get();
}

Label* TableViewCell::detailTextLabel()
{
    // Default style never has a detail label: this returns null and creates nothing.
    if (style_ == CellStyle::Default) return nullptr;
    if (!detailLabel_) {
        detailLabel_ = std::make_shared<Label>();
        detailLabel_->setFont(Font::system(12));
        detailLabel_->setTextColor(Color::rgb(128, 128, 128));
        contentView_->addSubview(detailLabel_);
        setNeedsLayout();
    }
    return detailLabel_.get();
}

ImageView* TableViewCell::imageView()
{
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_.get();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (background_) background_->removeFromSuperview();
    background_ = std::move(view);
    // Index 0 puts the background view under every other subview, including the content view.
    if (background_) insertSubviewAt(background_, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (selectedBackground_) selectedBackground_->removeFromSuperview();
    selectedBackground_ = std::move(view);
    // The selected background goes just above the background view when there is one, so it still
    // sits below the content view.
    if (selectedBackground_) insertSubviewAt(selectedBackground_, background_ ? 1 : 0);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool)
{
    // The animated flag is ignored; the visible change happens at the next layout.
    selected_ = selected;
    setNeedsLayout();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    highlighted_ = highlighted;
    setNeedsLayout();
}

void TableViewCell::layoutSubviews()
{
    Rect b = bounds();
    contentView_->setFrame(b);
    if (background_) background_->setFrame(b);
    if (selectedBackground_) {
        selectedBackground_->setFrame(b);
        // The selected background shows only while the cell is selected or highlighted and its
        // selection style is not None.
        selectedBackground_->setHidden(!(selected_ || highlighted_) || selectionStyle_ == CellSelectionStyle::None);
    }
    // Margins are 15 points. With a 30-wide image in a 320-wide cell, x = 60 and the label width =
    // 320 - 60 - 15 = 245.
    double x = 15;
    if (imageView_ && imageView_->image()) {
        Size s = imageView_->image()->size();
        imageView_->setFrame({15, (b.height - s.height) / 2, s.width, s.height});
        x = 15 + s.width + 15;
    }
    double width = std::max(0.0, b.width - x - 15);
    // Two lines are used only in Subtitle style with non-empty detail text. At height 44, the text
    // label is 20 high at y = 2, and the detail label is 18 high at y = 22.
    bool twoLines = style_ == CellStyle::Subtitle && detailLabel_ && !detailLabel_->text().empty();
    if (textLabel_) textLabel_->setFrame({x, twoLines ? b.height / 2 - 20 : 0, width, twoLines ? 20 : b.height});
    // In styles other than Subtitle, the detail label takes half the label width and ends 15
    // points from the right edge.
    if (detailLabel_) {
        if (style_ == CellStyle::Subtitle)
            detailLabel_->setFrame({x, b.height / 2, width, 18});
        else
            detailLabel_->setFrame({b.width - 15 - width / 2, 0, width / 2, b.height});
    }
}

std::string TableViewCell::stateText() const { return selected_ ? "selected" : ""; }

// The table's separator along the row's bottom edge, drawn by the table the row is in.
void TableViewCell::draw(Painter& painter, Rect)
{
    // A cell with no superview draws nothing.
    if (View* table = superview())
        table->drawRowSeparator(*this, painter);
}

}  // namespace platform
