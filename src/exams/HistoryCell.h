#pragma once

#include "platform/ui/TableViewCell.h"
#include "platform/gfx/TextAlignment.h"

#include <memory>
#include <string>

namespace platform {
class SignalLabel;
class Value;
}  // namespace platform

// What the rows of the test and question histories share: their labels built as their
// design lays them out, the bottom line that spans the screen, and filling from a record.
class HistoryCell : public platform::TableViewCell {
public:
    explicit HistoryCell(std::string reuseIdentifier);
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    virtual void loadContent(const platform::Value& record) = 0;

    // The bottom line, on the rows that draw their own.
    platform::View* viBottom() const { return viBottom_.get(); }

protected:
    std::shared_ptr<platform::SignalLabel> addLabel(platform::Rect frame, double fontSize, platform::Color color,
                                                    platform::TextAlignment alignment = platform::TextAlignment::Left);
    // The bottom line across the whole screen's width, at the row's foot.
    void addBottomLine(double rowHeight);

private:
    std::shared_ptr<platform::View> viBottom_;
};
