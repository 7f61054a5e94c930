#pragma once

#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

// A text with inline emoji: runs of text in grey at 14 points and tokens as 18-point pictures,
// a new 24-point line when the next piece would pass the width less 18. A leading run equal to
// the comment's name ("name:") is drawn in the name colour.
class MojiFaceView : public platform::View {
public:
    MojiFaceView();

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kFontSize = 14;

    void setCommentName(std::string name) { commentName_ = std::move(name); }
    const std::string& commentName() const { return commentName_; }
    // Redraws the runs at the width.
    void showMessage(const platform::Value& runs, double width);
    // The text shown, tokens included, in order.
    std::string displayText() const override { return shownText_; }

private:
    struct Line;
    void addText(Line& line, const std::string& text, platform::Color color);
    void addEmoji(Line& line, const std::string& image);
    void flush(Line& line);

    std::string commentName_;
    std::string shownText_;
};
