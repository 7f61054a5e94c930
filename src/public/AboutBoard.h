#pragma once

#include "core/BaseBoard.h"
#include "platform/ui/AlertView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class SignalButton;
}

// The about page: the logo, the build version (a tap checks for a newer one) and "清缓存",
// which measures the key-to-file cache's folder and, once confirmed, empties it. Only that
// folder: the picture cache and the user defaults keep their own.
class AboutBoard : public BaseBoard, public platform::AlertViewDelegate {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string CACHES();
    static std::string VERSION();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleUISignal_AboutBoard(platform::UISignal& signal);
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int index) override;

    void clearCaches();
    // Megabytes of every entry below the folder, at any depth (a folder counts with the size
    // the file system gives it, a link as itself); 0 when the folder does not exist.
    static float folderSizeAtPath(const std::string& path);
    // Bytes of the entry itself, links not followed; 0 when nothing is there.
    static std::int64_t fileSizeAtPath(const std::string& path);
    // The folder emptied: removed with its contents and made again (parents too); errors are
    // ignored, the next measuring sees what is left.
    static void removeAllObjectsWithfilePath(const std::string& path);

    std::shared_ptr<platform::SignalButton> btnClearCaches;
    std::shared_ptr<platform::AlertView> cachesAlert;

private:
    void createViews();
    void checkVersion();
};
