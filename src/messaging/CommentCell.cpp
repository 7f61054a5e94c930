/*
 * Builds and fills one comment row. initSelf makes the avatar, the emoji-capable text line, the
 * time label and the delete label once, and load fills them from dictComment_ on each reuse. The
 * author's keys depend on type_, so setType must come before load. The line's height is read from
 * `commentHeight`, which the comments screen stores in each comment before the table reloads.
 */
#include "messaging/CommentCell.h"

#include "core/AvatarView.h"
#include "core/BaseLabel.h"
#include "core/DataUtils.h"
#include "core/LoginStore.h"
#include "core/MojiFaceView.h"
#include "messaging/CommentListBoard.h"
#include "platform/gfx/Image.h"
#include "platform/ui/SignalImageView.h"
#include "platform/ui/SignalLabel.h"
#include "platform/ui/WebImage.h"

using namespace platform;

namespace {

const Color kTimeColor = Color::rgb(102, 102, 102);

}  // namespace

const ClassInfo& CommentCell::classInfo()
{
    static const ClassInfo info("CommentCell", &TableViewCell::classInfo());
    return info;
}

// Any type other than the lesson-note type gets the message keys, including 0 before setType is
// called.
const CommentCell::Keys& CommentCell::keysFor(int type)
{
    static const Keys note{"commentUserName", "commentUserPicUrl", "commentUserId"};
    static const Keys message{"userNickName", "userPicUrl", "userId"};
    return type == CommentListBoard::kTypeCourseNote ? note : message;
}

Value CommentCell::lineRuns(const Value& comment, int type)
{
    // Index 0 is the author's name with a colon, so load reads it back as the comment name; the
    // same runs also size the row on the comments screen, keeping the measured height and the
    // drawn line in step.
    Value runs = DataUtils::sharedInstance()->getMessageArray(comment["content"].toText());
    runs.insert(0, Value(comment[keysFor(type).name].toText() + ":"));
    return runs;
}

Label* CommentCell::timeLabel() const { return time_.get(); }
Label* CommentCell::deleteLabel() const { return delete_.get(); }

void CommentCell::initSelf()
{
    avatar_ = AvatarView::initFrame({10, 10, 40, 40}, Image::named("demo_icon1"), Color::clear());
    comment_ = make<MojiFaceView>();
    time_ = BaseLabel::initLabel("", Font::system(13), kTimeColor, TextAlignment::Left);
    delete_ = BaseLabel::initLabel("删除", Font::system(13), kTimeColor, TextAlignment::Center);
    addSubview(avatar_);
    addSubview(comment_);
    addSubview(time_);
    addSubview(delete_);
}

// Also the creation hook of every responder, which comes before initSelf has built the views.
void CommentCell::load()
{
    if (!comment_) return;
    const Keys& keys = keysFor(type_);
    setImageWithURL(*avatar_, dictComment_[keys.picUrl].toText(), "default_avatar");

    // Views are chained: text right of the avatar, time under the text, delete level with the
    // time.
    Rect a = avatar_->frame();
    // The height is taken as stored in the comment, not measured here.
    comment_->setFrame({a.maxX() + 10, a.y, kLineWidth, dictComment_["commentHeight"].toDouble()});
    Value runs = lineRuns(dictComment_, type_);
    comment_->setCommentName(runs.at(0).toText());
    comment_->showMessage(runs, kLineWidth);

    Rect line = comment_->frame();
    time_->setFrame({line.x, line.maxY(), 200, 20});
    time_->setText(DataUtils::getMessageTime(dictComment_["createDate"].toText()).value_or(""));

    delete_->setFrame({260, time_->frame().y, 60, time_->frame().height});
    // Offered to the author only, whatever form the two ids come in.
    bool own = dictComment_[keys.userId].toInt() == LoginStore::userId().toInt();
    delete_->setHidden(!own);
    // A tap raises ALERT carrying this comment record, which the comments screen turns into a
    // delete prompt.
    if (own) delete_->setTapSignal(CommentListBoard::ALERT(), dictComment_);
}
