#pragma once

#include "core/BaseBoard.h"
#include "core/PageCursor.h"
#include "platform/base/Value.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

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

    // Shows a page of notices as a reply gives them (the first page in place of the list).
    void showPage(const platform::Value& notes);
    // Rows whose height is still being measured off the run loop.
    size_t heightsMeasuring() const { return heightsMeasuring_; }

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

private:
    void createViews();
    void getNoteList();
    void getCellHeight();
    // A row's height measured whole on a worker, written when it comes back unless the rows were
    // measured again meanwhile.
    void measureOffTheLoop(size_t row, std::string title, std::string description);
    void measured(unsigned asked, size_t row, double height);
    // Stops the loader the reply answers.
    void stoping(const platform::FormRequest& request);

    platform::Value arrayNotes_ = platform::Value::array();
    // How many times the rows' heights were asked for; a worker skips a row asked for before.
    std::shared_ptr<std::atomic<unsigned>> heightsAsked_ = std::make_shared<std::atomic<unsigned>>(0);
    size_t heightsMeasuring_ = 0;
    PageCursor paging_;
};
