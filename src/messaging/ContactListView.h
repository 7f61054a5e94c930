#pragma once

#include "core/RequestSubjects.h"
#include "platform/base/Value.h"
#include "platform/net/RequestOwner.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {
class SignalTextField;
}

// What the user centre's two contact panels share: the list filling the panel, the search
// field that opens the user search, the list request by role (no tip; a failed request
// alerts, a status other than 0 changes nothing), and giving up the search keyboard when
// another segment is chosen or the list scrolls.
class ContactListView : public platform::View,
                        public platform::RequestOwner,
                        public platform::TableViewDataSource,
                        public platform::TableViewDelegate {
public:
    using View::View;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kHeaderHeight = 55;

    // Builds the panel once and asks for the list.
    void loadContent();
    // Asks for the list again.
    void refresh() { sendListRequest(); }
    void hideKeyboard();

    platform::TableView* tableView() const { return table_.get(); }
    platform::SignalTextField* searchField() const { return search_.get(); }

    void handleRequest(platform::FormRequest& request) override;
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;

protected:
    // The header above the list, the search field placed in it.
    virtual std::shared_ptr<platform::View> buildHeader() = 0;
    virtual void sendListRequest() = 0;
    // A reply of `STATUS` 0.
    virtual void replySucceeded(int tag, const platform::Value& result, const platform::Value& subject) = 0;

    std::shared_ptr<platform::SignalTextField> makeSearchField(platform::Rect frame, bool searchTeacher,
                                                               const std::string& signal);
    // Opens the user search for the field's text; a blank text only tips.
    void search(bool searchTeacher);

    std::shared_ptr<platform::TableView> table_;
    std::shared_ptr<platform::SignalTextField> search_;
    RequestSubjects pending_;
};
