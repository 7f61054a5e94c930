#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// A row of the lesson popup: a video to play, or a lesson file to download and, once in the
// key-to-file cache, to open. The row only shows and reports; the popup runs the download.
class DownloadPopupCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // Sent by a file row not yet downloaded, with its record; its popup takes it.
    static std::string DOWNLOAD();

    static constexpr const char* kPlay = "播放";
    static constexpr const char* kDownloading = "正在下载";
    static constexpr const char* kDownloaded = "已下载";

    // What a record shows and fetches. A file's title and address follow the stored
    // "downloadType": "pdf" takes the record's PDF (`playUrl`), anything else its own type
    // (`resExtName`, `resUrl`).
    static std::string rowTitle(const platform::Value& record, bool isVideo);
    static std::string downloadAddress(const platform::Value& record);
    // A file is kept under its address and title, so that two files of one title never take
    // each other's place, and the cached file still has the title's type.
    static std::string cacheKey(const platform::Value& record);
    // The title part of a cache key.
    static std::string titleOfKey(const std::string& key);

    void initSelf();
    void setDict(platform::Value record) { dict_ = std::move(record); }
    const platform::Value& dict() const { return dict_; }
    void setIsVideo(bool video) { isVideo_ = video; }
    void setIsCurriculum(bool curriculum) { isCurriculum_ = curriculum; }
    // The popup's download is this row's file.
    void setIsDownloading(bool downloading) { isDownloading_ = downloading; }

    // Title and state from the record.
    // (Also the creation hook: a row not yet built by initSelf is left alone.)
    void load() override;
    // What a tap on the row does: the signal of its state.
    void sendRowSignal();

    platform::Label* title() const { return title_.get(); }
    platform::Label* status() const { return status_.get(); }
    platform::ImageView* icon() const { return icon_.get(); }

private:
    bool isDownloaded() const;

    platform::Value dict_;
    bool isVideo_ = false;
    bool isCurriculum_ = false;
    bool isDownloading_ = false;
    std::shared_ptr<platform::Label> title_, status_;
    std::shared_ptr<platform::ImageView> icon_;
};
