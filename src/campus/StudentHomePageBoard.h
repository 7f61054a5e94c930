#pragma once

#include "core/BaseBoard.h"
#include "core/PageCursor.h"
#include "core/RequestSubjects.h"
#include "core/UserPage.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform {
class ImageView;
class LoadMoreControl;
class PullRefreshControl;
}  // namespace platform

class BaseButton;

// A user's home page: the avatar and name with the buttons of the page mode (message a
// friend, accept or reject a friend request, ask for friendship, none on one's own page), and
// below them the user's lesson notes ten at a time, when they are public or one's own.
class StudentHomePageBoard : public BaseBoard, public UserPage {
public:
    // The page modes.
    static constexpr int kModeFriend = 1, kModeRequest = 2, kModeStranger = 3, kModeOwn = 4;

    static constexpr const char* kUserInfoPath = "app/user/get_user_info.action";
    static constexpr const char* kAcceptPath = "app/reqmsg/process_msg.action";
    static constexpr const char* kFriendPath = "app/friend/add_friend.action";
    static constexpr const char* kNotesPath = "app/my/get_user_note_list.action";
    static constexpr const char* kDeletePath = "app/course/del_course_note.action";
    static constexpr const char* kPraisePath = "app/course/add_note_praise.action";
    static constexpr int kTagNotes = 9527, kTagFriend = 9528, kTagDelete = 9529, kTagPraise = 9530,
                         kTagUserInfo = 9531, kTagAccept = 9532;
    static constexpr const char* kNoMore = "没有更多查询结果";

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string NAVI_BACK();
    static std::string REJECT();
    static std::string ACCEPT();
    static std::string MESSAGE();
    static std::string REQUEST();
    static std::string DEL_NOTE();
    static std::string DEL_CONFIRM();
    static std::string LIKE_NOTE();
    static std::string COMMENT();

    void setDictUser(platform::Value user) override { dictUser_ = std::move(user); }
    const platform::Value& dictUser() const { return dictUser_; }
    void setType(int type) { type_ = type; }
    int type() const { return type_; }
    // The conversation row of a friend request (mode 2).
    void setDictMessage(platform::Value row) { dictMessage_ = std::move(row); }
    const platform::Value& dictMessage() const { return dictMessage_; }

    const platform::Value& arrayNotes() const { return arrayNotes_; }
    const platform::Value& dictSelNote() const { return dictSelNote_; }
    int pageOffset() const { return paging_.pageOffset(); }
    // The page's own bar with its back button.
    platform::View* bar() const { return bar_.get(); }
    BaseButton* btnReject() const { return btnReject_.get(); }
    BaseButton* btnAccept() const { return btnAccept_.get(); }
    BaseButton* btnMessage() const { return btnMessage_.get(); }
    BaseButton* btnRequest() const { return btnRequest_.get(); }
    platform::PullRefreshControl* refresher() const { return paging_.refresher(); }
    platform::LoadMoreControl* loader() const { return paging_.loader(); }

    void refresh();
    void more();
    // A note's pictures full screen, from the tapped one.
    void showFullImage(const platform::Value& pics, platform::ImageView& imgV, size_t index);

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_StudentHomePageBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

private:
    // ---- the header (StudentHomePageBoard.cpp) ----
    void getUserDetail();
    void addBar();
    void loadContent();
    void addHeader(double top);
    void addList();
    bool isOwnPage() const;
    void showButtonsOfMode(int mode);
    void askFriendship();
    void sendRequestData(const std::string& remark);
    void accept();
    void reject();
    void openChat();
    void handleHeaderSuccess(platform::FormRequest& request, const platform::Value& result);

    // ---- the notes (StudentHomePageBoardNotes.cpp) ----
    void startNotes();
    void getNoteList();
    void getCellHeight();
    void confirmDelete(const platform::Value& note);
    void deleteNote(const platform::Value& note);
    void praise(const platform::Value& note);
    void openComments(const platform::Value& note);
    bool handleNoteSuccess(platform::FormRequest& request, const platform::Value& subject,
                           const platform::Value& result);

    platform::Value dictUser_;
    platform::Value dictMessage_;
    int type_ = 0;
    platform::Value arrayNotes_ = platform::Value::array();
    platform::Value dictSelNote_;
    PageCursor paging_;
    // Every request out, with what it was sent for: a reply acts on that, and a button whose
    // request is out sends nothing more.
    RequestSubjects pending_;
    bool barBuilt_ = false;
    bool contentBuilt_ = false;
    std::shared_ptr<platform::View> bar_, header_;
    std::shared_ptr<BaseButton> btnReject_, btnAccept_, btnMessage_, btnRequest_;
};
