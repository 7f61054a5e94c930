#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <array>
#include <memory>
#include <string>

class MojiFaceView;
class PublicBoard;
namespace platform {
class ImageView;
class Label;
class SignalImageView;
}  // namespace platform

// One message of the public-account feed: the account's logo, name and time, the text with
// emoji, up to nine pictures, up to five comment lines and the link to all comments. Its
// "评论" and the link go up to the feed with the message; a picture goes to the board.
class PublicInfoCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kPhotos = 9;
    static constexpr int kCommentLines = 5;
    static constexpr double kContentWidth = 240;
    static constexpr double kContentTop = 43;

    static std::string PHOTO_FULL();

    void initSelf();
    void setDictInfo(platform::Value record) { dictInfo_ = std::move(record); }
    const platform::Value& dictInfo() const { return dictInfo_; }
    void setBoard(PublicBoard* board);
    // Shows the record; nothing of an earlier one stays (a row not yet built is left alone).
    void load() override;

    void handleUISignal_PublicInfoCell(platform::UISignal& signal);

    platform::ImageView* avatar() const;
    platform::Label* labelName() const { return labelName_.get(); }
    platform::Label* labelTime() const { return labelTime_.get(); }
    platform::Label* labelComment() const { return labelComment_.get(); }
    platform::Label* allComment() const { return allComment_.get(); }
    MojiFaceView* content() const { return content_.get(); }
    platform::ImageView* photo(int i) const;
    MojiFaceView* commentContent(int i) const { return commentContent_[static_cast<size_t>(i)].get(); }

private:
    void loadHead();
    double loadPhotos(double textBottom);
    void loadComments(double firstTop);

    std::shared_ptr<platform::SignalImageView> avatar_;
    std::shared_ptr<platform::Label> labelName_, labelTime_, labelComment_, allComment_;
    std::shared_ptr<MojiFaceView> content_;
    std::array<std::shared_ptr<platform::SignalImageView>, kPhotos> photo_;
    std::array<std::shared_ptr<MojiFaceView>, kCommentLines> commentContent_;
    platform::Value dictInfo_;
    platform::WeakRef<PublicBoard> board_;
};
