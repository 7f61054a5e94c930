#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class CacheFileFetch;

// The popup listing one lesson's videos ("播放课件") or files ("下载讲义") over the screen that
// asked for them, the course page or the lesson detail. Its signals bear that host's name. A
// file row's download runs here, bound to the file asked for, one in the whole process at a
// time; it ends with the popup.
class DownloadPopupView : public platform::View,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate {
public:
    explicit DownloadPopupView(platform::Rect frame);
    ~DownloadPopupView() override;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr const char* kWaitTip = "请耐心等待下载...";
    static constexpr const char* kLogPath = "app/res/save_res_down_log.action";
    static constexpr const char* kReloadCount = "reloadCount";

    // "signal.CurriculumBoard.<name>" or "signal.ClassDetailBoard.<name>".
    static std::string hostSignal(bool isCurriculum, const std::string& name);

    void setArrayData(platform::Value rows) { arrayData_ = std::move(rows); }
    const platform::Value& arrayData() const { return arrayData_; }
    void setIsVideo(bool video) { isVideo_ = video; }
    bool isVideo() const { return isVideo_; }
    void setIsCurriculum(bool curriculum) { isCurriculum_ = curriculum; }
    bool isCurriculum() const { return isCurriculum_; }

    void loadContent();

    void handleUISignal_DownloadPopupCell(platform::UISignal& signal);

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 50; }
    void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

    platform::TableView* myTableView() const { return myTableView_.get(); }

private:
    void startDownload(const platform::Value& record);
    void downloadEnded(const platform::Value& record, bool stored);
    static void downloadSoucreCount(const platform::Value& record);

    platform::Value arrayData_;
    bool isVideo_ = false;
    bool isCurriculum_ = false;
    std::shared_ptr<platform::TableView> myTableView_;
    std::unique_ptr<CacheFileFetch> download_;
};
