#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>

// The user centre's conversation list: the conversation store's rows, newest first. A tap opens
// the chat, or the user page of a friend request; a swipe deletes the conversation from both
// stores. It reloads on "badge".
class MessageView : public platform::View, public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    explicit MessageView(platform::Rect frame);
    ~MessageView() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kRowHeight = 60;

    void loadContent();
    void loadMessage();

    platform::TableView* tableView() const { return table_.get(); }
    const platform::Value& arrayMessage() const { return arrayMessage_; }

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    bool canEditRow(platform::TableView&, platform::IndexPath) override { return true; }
    void commitDeleteRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

private:
    std::shared_ptr<platform::TableView> table_;
    platform::Value arrayMessage_ = platform::Value::array();
};
