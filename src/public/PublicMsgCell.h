#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <array>
#include <memory>
#include <string>

class MojiFaceView;
namespace platform {
class ImageView;
class Label;
class SignalImageView;
}  // namespace platform

// What the rows of public-account messages share below their heads: the text with emoji, up to
// nine pictures, up to five comment lines and the link to all comments, laid out with the
// numbers PublicMsgRows prepared. "评论" and the link go up to the list with the message; a
// picture asks the row's owner to open it full screen.
class PublicMsgCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kPhotos = 9;
    static constexpr int kCommentLines = 5;

    void setDictInfo(platform::Value record) { dictInfo_ = std::move(record); }
    const platform::Value& dictInfo() const { return dictInfo_; }

    platform::Label* labelComment() const { return labelComment_.get(); }
    platform::Label* allComment() const { return allComment_.get(); }
    MojiFaceView* content() const { return content_.get(); }
    platform::ImageView* photo(int i) const;
    MojiFaceView* commentContent(int i) const { return commentContent_[static_cast<size_t>(i)].get(); }

protected:
    struct Layout {
        double left;
        double contentWidth;
        double contentTop;
        // Between the text's bottom and the first picture row.
        double pictureGap;
        double linkWidth;
    };
    struct Signals {
        std::string comment, commentAll, photoFull;
    };

    // Builds the body's views after the head's.
    void buildBody(const Layout& layout, Signals signals);
    // Shows the record's body; nothing of an earlier one stays.
    void loadBody();
    // The picture's index from a tap, checked against what the row shows; -1 otherwise.
    int tappedPicture(const platform::UISignal& signal) const;

private:
    double loadPhotos(double textBottom);
    void loadComments(double firstTop);

    Layout layout_{};
    Signals signals_;
    std::shared_ptr<platform::Label> labelComment_, allComment_;
    std::shared_ptr<MojiFaceView> content_;
    std::array<std::shared_ptr<platform::SignalImageView>, kPhotos> photo_;
    std::array<std::shared_ptr<MojiFaceView>, kCommentLines> commentContent_;
    platform::Value dictInfo_;
};
