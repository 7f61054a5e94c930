#pragma once

#include "core/BaseBoard.h"
#include "core/PageCursor.h"
#include "core/FaceSelectHost.h"
#include "platform/base/Value.h"
#include "public/PublicMsgComments.h"

#include <memory>
#include <string>

class FaceSelectView;
namespace platform {
class ImageView;
struct Notice;
class SignalTextView;
}  // namespace platform

// The messages of one public account, page by page, newest first. From a row the user
// comments in the screen's own bar (kept above the keyboard or the emoji picker), opens all
// comments or a picture; the bar's right button opens the account's introduction. Replies
// come with percent escapes, decoded value by value once the reply has been read.
class PublicAccountInfoListBoard : public BaseBoard, public FaceSelectHost {
public:
    static constexpr const char* kListPath = "app/publicorg/get_public_org_msg_list.action";
    static constexpr int kTagList = 9527;
    static constexpr int kPageSize = 10;
    static constexpr double kContentWidth = 270;
    static constexpr double kBaseHeight = 35;

    PublicAccountInfoListBoard();
    ~PublicAccountInfoListBoard() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string COMMENT_ALL();
    static std::string COMMENT();
    static std::string FACE();
    static std::string SEND();

    // The account: a record with `publicOrgId` and `publicOrgName`.
    void setDictInfo(platform::Value record) { dictInfo_ = std::move(record); }
    const platform::Value& dictInfo() const { return dictInfo_; }

    void refreshData();
    void moreData();
    // 0 asks for the first page again, a step the next page.
    void loadDataWithPageOffset(int step);
    void getCellHeight(const platform::Value& messages);
    void showToolBar();
    void keyboardWillChangeFrame(const platform::Notice& notice);
    void chooseFace(const std::string& token) override;
    void delFace() override;
    // The message's pictures full screen, from the tapped one.
    void showFullImage(const platform::Value& pics, platform::ImageView& imgV, size_t index);

    const platform::Value& arrayMsgList() const { return arrayMsgList_; }
    int pageOffset() const { return cursor_.pageOffset(); }
    const platform::Value& dictSelPublicInfo() const { return dictSelPublicInfo_; }
    platform::View* toolBar() const;
    platform::SignalTextView* field() const;
    FaceSelectView* faceChooseView() const;

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_PublicAccountInfoListBoard(platform::UISignal& signal);
    void handleUISignal_SignalTextView(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

private:
    void loadContent();
    void openIntroduction();
    void transportFailed(const platform::FormRequest& request);
    void pageArrived(const platform::FormRequest& request, const platform::Value& result);

    platform::Value dictInfo_;
    platform::Value arrayMsgList_ = platform::Value::array();
    PageCursor cursor_{kPageSize};
    platform::Value dictSelPublicInfo_;
    PublicMsgComments comments_{this, FACE(), SEND()};
};
