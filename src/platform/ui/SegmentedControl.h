#pragma once

#include "platform/ui/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Label;

// Segments of equal width; a tap on another segment selects it and sends value-changed.
class SegmentedControl : public Control {
public:
    SegmentedControl();
    explicit SegmentedControl(std::vector<std::string> items);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr int kNoSegment = -1;

    void setItems(std::vector<std::string> items);
    const std::vector<std::string>& items() const { return items_; }
    size_t numberOfSegments() const { return items_.size(); }
    int selectedSegmentIndex() const { return selected_; }
    // Programmatic selection sends nothing.
    void setSelectedSegmentIndex(int index);
    // The frame of a segment, in this control's coordinates.
    Rect segmentFrame(size_t index) const;

    void layoutSubviews() override;
    std::string stateText() const override;

    void draw(Painter& painter, Rect dirty) override;

protected:
    void didTapInside() override;
    // After the user chose another segment.
    virtual void didChooseSegment(int) {}

private:
    std::vector<std::string> items_;
    int selected_ = kNoSegment;
    std::vector<std::shared_ptr<Label>> labels_;
};

}  // namespace platform
