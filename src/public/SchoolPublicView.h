#pragma once

#include "core/RequestSubjects.h"
#include "platform/base/Value.h"
#include "platform/net/RequestOwner.h"
#include "platform/ui/TableView.h"
#include "public/PublicPane.h"

#include <memory>
#include <string>

namespace platform {
class PullRefreshControl;
}

// The school's public accounts, one row each with the owner's publish button or the follow
// and unfollow buttons of everyone else; a row opens the account's introduction. The list
// comes whole in one reply; a follow or unfollow reply patches the rows of its own record.
class SchoolPublicView : public PublicPane,
                         public platform::RequestOwner,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate {
public:
    static constexpr const char* kListPath = "app/publicorg/get_public_org_list.action";
    static constexpr const char* kFansPath = "app/publicorg/publc_org_fans.action";
    static constexpr int kTagList = 9527;
    static constexpr int kTagFollow = 9528;
    static constexpr int kTagUnfollow = 9529;
    static constexpr double kRowHeight = 60;

    using PublicPane::PublicPane;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string ATTENTION();
    static std::string CANCEL();
    static std::string PUBLISH();

    void loadContent() override;
    void refresh() override;
    void getPublicOrgList();

    const platform::Value& arrayPublic() const { return arrayPublic_; }
    platform::TableView* myTableView() const { return myTableView_.get(); }

    void handleUISignal_SchoolPublicView(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

private:
    // Follow ("1") or unfollow ("2"); one request at a time for records alike.
    void sendFans(const platform::Value& record, const char* fansType, int tag);
    // Every row equal to the record becomes a copy with the new follow state.
    void patchRows(const platform::Value& record, const char* status);

    std::shared_ptr<platform::TableView> myTableView_;
    std::shared_ptr<platform::PullRefreshControl> refresher_;
    platform::Value arrayPublic_ = platform::Value::array();
    // The record each follow or unfollow was sent for, as it was pressed.
    RequestSubjects pressed_;
};
