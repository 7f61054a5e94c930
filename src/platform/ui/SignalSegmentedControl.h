#pragma once

#include "platform/ui/SegmentedControl.h"

#include <string>
#include <vector>

namespace platform {

// A segmented control that sends one signal per segment (the screen's own names) when the user
// chooses that segment, with the segment's index as object.
class SignalSegmentedControl : public SegmentedControl {
public:
    using SegmentedControl::SegmentedControl;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    void setSegmentSignals(std::vector<std::string> names) { signals_ = std::move(names); }

protected:
    void didChooseSegment(int index) override;

private:
    std::vector<std::string> signals_;
};

}  // namespace platform
