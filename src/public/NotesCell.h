#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// One school notice: the issuing office, the visit count and the date above a card holding
// the title and the summary. A missing field shows as an empty label.
class NotesCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The row height of a notice (its title and summary wrapped whole), and the notice given it
    // as its `height` ("%f"). The texts' form is safe on any thread.
    static double rowHeight(const platform::Value& note);
    static double rowHeight(const std::string& title, const std::string& description);
    static void writeHeight(const platform::Value& note);
    static void writeHeight(const platform::Value& note, double height);
    // Whether the notice's texts are short enough to measure whole on the run loop; a longer
    // one's row is first as high as a screen of each text (firstRowHeight) until measured.
    static bool measuresAtOnce(const std::string& title, const std::string& description);
    static double firstRowHeight(const std::string& title, const std::string& description);
    // The width the title and the summary wrap at, in the list as in the card.
    static double textWidth();

    void initSelf();
    void setDictNote(platform::Value note) { dictNote_ = std::move(note); }
    const platform::Value& dictNote() const { return dictNote_; }
    // Shows the notice (a row not yet built by initSelf is left alone).
    void load() override;

    platform::Label* source() const { return source_.get(); }
    platform::Label* count() const { return count_.get(); }
    platform::Label* time() const { return time_.get(); }
    platform::Label* title() const { return title_.get(); }
    platform::Label* content() const { return content_.get(); }
    platform::ImageView* bg() const { return bg_.get(); }

private:
    std::shared_ptr<platform::Label> source_, count_, time_, title_, content_;
    std::shared_ptr<platform::ImageView> eye_, bg_;
    platform::Value dictNote_;
};
