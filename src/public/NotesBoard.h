#pragma once

#include "core/BaseBoard.h"
#include "core/PageCursor.h"
#include "platform/base/Value.h"

#include <memory>
#include <optional>

// The school notices, tab 1 of the main screen: the school's notices page by page, with
// pull-down refresh and a bottom loader. A tap counts the visit here (never sent) and opens
// the notice's page.
class NotesBoard : public BaseBoard {
public:
    static constexpr const char* kListPath = "app/article/get_article_list.action";
    static constexpr int kTagList = 9527;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    void refresh();
    void more();
    int pageOffset() const { return paging_.pageOffset(); }
    const platform::Value& arrayNotes() const { return arrayNotes_; }

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

private:
    void createViews();
    void getNoteList();
    void getCellHeight();
    void showPage(const platform::Value& notes);
    // Stops the loader the reply answers.
    void stoping(const platform::FormRequest& request);

    platform::Value arrayNotes_ = platform::Value::array();
    PageCursor paging_;
};
