/*
 * Declares the teacher page's request paths, reply tags and the views it builds. dictTeacher_ is
 * set by the opener and read by every fill and request. arraySource_ holds the resource rows.
 * pending_ guards the add request.
 */
#pragma once

#include "core/BaseBoard.h"
#include "core/RequestSubjects.h"
#include "platform/base/Value.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
}  // namespace platform

// A colleague's page, made from "Main" and opened from the school colleagues: the teacher's
// picture and name, chat or add as a colleague, and the teacher's resources (first 100).
class TeacherHomePageViewController : public BaseBoard {
public:
    static constexpr const char* kListPath = "app/res/get_teacher_res.action";
    static constexpr const char* kAddPath = "app/friend/add_work_mate.action";
    // Tags route replies in handleRequest. kTagList also decides which no-data reply shows a
    // toast.
    static constexpr int kTagList = 9527, kTagAdd = 9529;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // This must be set before the views are created. The page reads "picUrl", "nickName",
    // "friendStatus", "userId", "schoolCode", "id" and "friendAuth" from it.
    void setDictTeacher(platform::Value teacher) { dictTeacher_ = std::move(teacher); }
    const platform::Value& dictTeacher() const { return dictTeacher_; }
    const platform::Value& arraySource() const { return arraySource_; }
    // Reset to 0 in loadContent and sent with each list request.
    int pageOffset() const { return pageOffset_; }

    platform::View* header() const { return header_.get(); }
    platform::ImageView* avatar() const { return avatar_.get(); }
    platform::Label* lbName() const { return lbName_.get(); }
    platform::Button* btnMessage() const { return btnMessage_.get(); }
    platform::Button* btnAdd() const { return btnAdd_.get(); }

    void getResourceList();
    void sendRequestData(const std::string& remark);
    void touchBackBtn();
    void touchChatBtn();
    void touchAddBtn();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;

private:
    void buildLayout();
    void loadContent();
    void showFriendButtons(bool colleagues);

    platform::Value dictTeacher_;
    // Starts empty, so the table has no rows until the list reply.
    platform::Value arraySource_ = platform::Value::array();
    int pageOffset_ = 0;
    // The colleague request out: its button sends nothing more until the reply.
    RequestSubjects pending_;
    // Built in buildLayout and made the table's header in loadContent.
    std::shared_ptr<platform::View> header_;
    std::shared_ptr<platform::ImageView> avatar_;
    std::shared_ptr<platform::Label> lbName_;
    // btnBack_ lives in the custom bar, not in the header.
    std::shared_ptr<platform::Button> btnMessage_, btnAdd_, btnBack_;
};
