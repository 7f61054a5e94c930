#pragma once

#include "core/BaseBoard.h"
#include "core/ReplyHandler.h"
#include "core/UserPage.h"
#include "platform/base/Value.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class AlertView;
class Button;
class FormRequest;
}  // namespace platform

class DownloadPopupView;
class PreviewDataSource;

// The mode of a user's page: how the signed-in user stands to the user shown.
enum UserPageMode { kPageFriend = 1, kPageAsksFriendship = 2, kPageStranger = 3, kPageOwn = 4 };

// A teacher's course page: a header with the teacher and, by the page's mode, a message or a
// friend-request button; below it the teacher's courses, each opening into its lessons with
// their videos and courseware. The page draws its own bar and handles all its replies itself.
class CurriculumBoard : public BaseBoard, public UserPage {
public:
    CurriculumBoard();
    ~CurriculumBoard() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string NAVI_BACK();
    static std::string MESSAGE();
    static std::string REQUEST();
    static std::string REJECT();
    static std::string ACCEPT();
    static std::string PLAY();
    static std::string DOWNLOAD();
    static std::string PLAY_VIDEO();
    static std::string OPEN_FILE();
    static std::string CLOSE();

    static constexpr int kTagCourses = 9527;
    static constexpr int kTagLessons = 9528;
    static constexpr int kTagFriend = 9529;
    static constexpr int kTagVideos = 9530;
    static constexpr int kTagFiles = 9531;
    static constexpr double kClosedRowHeight = 88;
    static constexpr double kOpenRowHeight = 78;

    void setDictUser(platform::Value user) override { dictUser_ = std::move(user); }
    const platform::Value& dictUser() const { return dictUser_; }
    void setType(int type) { type_ = type; }
    int type() const { return type_; }

    void loadContent();
    void getCurriculumList();
    void getSimpleCourseChar();
    void sendRequestData(const std::string& remark);

    void handleRequest(platform::FormRequest& request) override;
    void handleUISignal_CurriculumBoard(platform::UISignal& signal);
    void handleUISignal_ScreenBoard(platform::UISignal& signal);

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

    const platform::Value& arrayCurriculum() const { return arrayCurriculum_; }
    long selIndex() const { return selIndex_; }
    platform::Button* btnMessage() const { return btnMessage_.get(); }
    platform::Button* btnRequest() const { return btnRequest_.get(); }
    platform::Button* btnAccept() const { return btnAccept_.get(); }
    platform::Button* btnReject() const { return btnReject_.get(); }
    DownloadPopupView* videoPopupView() const { return videoPopupView_.lock().get(); }
    DownloadPopupView* downloadPopupView() const { return downloadPopupView_.lock().get(); }
    PreviewDataSource* dataSource() const { return dataSource_.get(); }

private:
    // Building.
    void buildOwnBar();
    void buildHeader();
    void showButtonsForType();
    void showFriendLook();
    // The friend request.
    void askFriendship();
    void askVerificationText();
    bool friendRequestUnderway() const;
    // Replies.
    void handleSuccess(platform::FormRequest& request, const ReplyHandler::Reply& reply);
    void storeLessons(platform::FormRequest& request, const platform::Value& lessons);
    void handleFriendAdded();

    // The lessons of a course (CurriculumBoardLessons.cpp).
    void requestLessonList(int tag, const platform::Value& lesson);
    void showLessonPopup(int tag, const platform::Value& rows);
    void playVideo(const platform::Value& row);
    void openFile(const std::string& key);
    void closePopup(platform::UISignal& signal);

    platform::Value dictUser_;
    int type_ = 0;
    platform::Value arrayCurriculum_;
    long selIndex_ = -1;
    platform::Value dictSelCurriculm_;
    std::shared_ptr<platform::View> headerView_;
    std::shared_ptr<platform::Button> btnReject_, btnAccept_, btnMessage_, btnRequest_;
    std::weak_ptr<DownloadPopupView> videoPopupView_, downloadPopupView_;
    std::shared_ptr<PreviewDataSource> dataSource_;
    // Each lesson list goes to the course it was asked for, whichever is open when it comes.
    std::vector<std::pair<std::weak_ptr<platform::FormRequest>, platform::Value>> lessonRequests_;
    std::weak_ptr<platform::FormRequest> friendRequest_;
};
