#pragma once

#include "core/BaseBoard.h"
#include "core/RequestSubjects.h"
#include "core/FaceSelectHost.h"
#include "platform/base/Value.h"
#include "platform/ui/TextField.h"

#include <memory>

class CommentInputBar;
namespace platform {
class Label;
struct Notice;
}  // namespace platform

// All comments of a lesson note (type 1) or of a public-account message (type 2): listing,
// adding with text and emoji, and deleting the user's own. The record is the opener's own, and
// its `commentNum` is kept up to date in it, so the opener's list shows the new count.
class CommentListBoard : public BaseBoard, public FaceSelectHost, public platform::TextFieldDelegate {
public:
    CommentListBoard();
    ~CommentListBoard() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string DEL_COMMENT();
    static std::string SEND_COMMENT();
    static std::string ALERT();
    static std::string FACE();

    static constexpr int kTypeCourseNote = 1;
    static constexpr int kTypePublicMessage = 2;

    static constexpr int kTagListNote = 9527, kTagListPublic = 9528;
    static constexpr int kTagDeleteNote = 9529, kTagDeletePublic = 9530;
    static constexpr int kTagAddNote = 9531, kTagAddPublic = 9532;

    void setDictNote(platform::Value note) { dictNote_ = std::move(note); }
    const platform::Value& dictNote() const { return dictNote_; }
    void setDictPublic(platform::Value message) { dictPublic_ = std::move(message); }
    const platform::Value& dictPublic() const { return dictPublic_; }
    void setType(int type) { type_ = type; }
    int type() const { return type_; }

    const platform::Value& arrayComments() const { return arrayComments_; }
    platform::Label* countLabel() const;
    platform::TextField* stub() const { return stub_.get(); }
    CommentInputBar* inputBar() const { return bar_.get(); }

    void handleUISignal_CommentListBoard(platform::UISignal& signal);
    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    void chooseFace(const std::string& token) override;
    void delFace() override;
    bool textFieldShouldBeginEditing(platform::TextField& field) override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

    // Stores `commentHeight` and `height` in each comment.
    void getCellHeight(const platform::Value& comments) const;

private:
    // The record commented on, by type.
    const platform::Value& record() const;
    // The note's id for type 1 (its `noteId`, else its `id`); the message's `id` for type 2.
    platform::Value subjectId() const;
    void loadContent();
    void showToolBar();
    void getCommentList();
    void askDelete(const platform::Value& comment);
    void deleteComment(const platform::Value& comment);
    void sendComment();

    void commentsArrived(const platform::Value& result);
    void commentDeleted(const platform::Value& comment);
    void commentAdded();
    void setCommentNum(long long number);

    platform::Value dictNote_;
    platform::Value dictPublic_;
    int type_ = 0;
    platform::Value arrayComments_ = platform::Value::array();
    std::shared_ptr<platform::Label> lbCount_;
    std::shared_ptr<platform::TextField> stub_;
    std::unique_ptr<CommentInputBar> bar_;
    RequestSubjects pending_;
};
