#pragma once

#include "core/PageCursor.h"
#include "core/FaceSelectHost.h"
#include "platform/base/Value.h"
#include "platform/net/RequestOwner.h"
#include "platform/ui/TableView.h"
#include "public/PublicMsgComments.h"
#include "public/PublicPane.h"

#include <memory>
#include <string>

class FaceSelectView;
namespace platform {
struct Notice;
class SignalTextView;
}  // namespace platform

// The messages of all public accounts, page by page, with pull-down refresh and a bottom
// loader. From a row the user comments in the pane's own comment bar (kept above the keyboard
// or the emoji picker), opens all comments, or opens a picture full screen.
class PublicInfoView : public PublicPane,
                       public platform::RequestOwner,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate,
                       public FaceSelectHost {
public:
    static constexpr const char* kListPath = "app/publicorg/get_all_public_org_msg_list.action";
    static constexpr const char* kCommentPath = PublicMsgComments::kCommentPath;
    static constexpr int kTagList = 9527;
    static constexpr int kTagComment = PublicMsgComments::kTagComment;
    static constexpr int kPageSize = 10;
    static constexpr double kContentWidth = 240;
    static constexpr double kBaseHeight = 50;
    static constexpr double kBarHeight = 50;
    static constexpr double kPickerHeight = 160;
    // From the screen's top to the pane's: the status and navigation bars and the segment strip.
    static constexpr double kPaneTop = 114;

    explicit PublicInfoView(platform::Rect frame);
    ~PublicInfoView() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string COMMENT();
    static std::string COMMENT_ALL();
    static std::string FACE();
    static std::string SEND();

    void loadContent() override;
    void refresh() override;
    void refreshData();
    void moreData();
    void getPublicMsgList();
    // Prepares each message of a page and appends it to the list.
    void getCellHeight(const platform::Value& messages);
    // Shows the messages of the page last asked for: the first page replaces the list, a later
    // one extends it.
    void showPage(const platform::Value& messages);

    const platform::Value& arrayPublicMsg() const { return arrayPublicMsg_; }
    int pageOffset() const { return cursor_.pageOffset(); }
    platform::TableView* myTableView() const { return myTableView_.get(); }
    const platform::Value& dictSelPublicInfo() const { return dictSelPublicInfo_; }
    platform::View* toolBar() const;
    platform::SignalTextView* field() const;
    FaceSelectView* faceChooseView() const;

    void handleUISignal_PublicInfoView(platform::UISignal& signal);
    void handleUISignal_SignalTextView(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    // The comment bar.
    void showToolBar();
    void keyboardWillChangeFrame(const platform::Notice& notice);
    void chooseFace(const std::string& token) override;
    void delFace() override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    void scrollViewDidScroll(platform::ScrollView& list) override;

private:
    void pageArrived(const platform::FormRequest& request, const platform::Value& result);
    void pageFailed(const platform::FormRequest& request);

    std::shared_ptr<platform::TableView> myTableView_;
    platform::Value arrayPublicMsg_ = platform::Value::array();
    PageCursor cursor_{kPageSize};

    platform::Value dictSelPublicInfo_;
    PublicMsgComments comments_{this, FACE(), SEND()};
};
