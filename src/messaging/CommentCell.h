#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class MojiFaceView;
namespace platform {
class Label;
class SignalImageView;
class SignalLabel;
}  // namespace platform

// One comment of the comments screen: the author's avatar, the line "name:" with the text and
// its emoji, the relative time, and "删除" on the user's own comments.
class CommentCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kLineWidth = 240;

    // The comment's keys for the author, which differ by the kind of record commented on
    // (1 a lesson note, 2 a public-account message).
    struct Keys {
        const char* name;
        const char* picUrl;
        const char* userId;
    };
    static const Keys& keysFor(int type);
    // The line's runs: "name:" first, then the comment's text split at its emoji.
    static platform::Value lineRuns(const platform::Value& comment, int type);

    void setDictComment(platform::Value comment) { dictComment_ = std::move(comment); }
    const platform::Value& dictComment() const { return dictComment_; }
    void setType(int type) { type_ = type; }

    void initSelf();
    void load() override;

    MojiFaceView* comment() const { return comment_.get(); }
    platform::Label* timeLabel() const;
    platform::Label* deleteLabel() const;

private:
    platform::Value dictComment_;
    int type_ = 0;
    std::shared_ptr<platform::SignalImageView> avatar_;
    std::shared_ptr<MojiFaceView> comment_;
    std::shared_ptr<platform::SignalLabel> time_, delete_;
};
