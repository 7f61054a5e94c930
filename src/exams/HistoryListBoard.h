#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

#include <memory>
#include <string>

namespace platform {
class ViewController;
}

// What the four history lists share: a list of the records of one request, rows of one
// design, a row opening the next screen with its record, and "没有更多查询结果" when the server
// has nothing. A screen names its request, its rows and the screen a row opens.
class HistoryListBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kNoMoreTip = "没有更多查询结果";

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    // Replaces the base handling: none of these replies is the screen-cast's.
    void handleRequest(platform::FormRequest& request) override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

    // The records of the last successful reply; none before it.
    const platform::Value& records() const { return records_; }

protected:
    struct Design {
        const char* path;
        const char* cellIdentifier;
        double rowHeight;
        bool separators;
        // The list inside `result`; none: `result` is the list.
        const char* listKey;
        // The first screens show the navigation bar again when they come back.
        bool showsBarOnAppear;
    };
    virtual const Design& design() const = 0;
    virtual std::string screenTitle() const = 0;
    virtual void sendRequest() = 0;
    // The screen a row opens, given its record.
    virtual std::shared_ptr<platform::ViewController> nextScreen(const platform::Value& record) const = 0;

private:
    void buildList();

    platform::Value records_;
};
