#pragma once

#include "platform/base/Value.h"

#include <memory>
#include <string>

namespace platform {
struct Rect;
class UISignal;
class View;
class ViewController;
}  // namespace platform

class DownloadPopupView;
class PreviewDataSource;

// What the two hosts of a lesson's video and file popups share (the course page and the lesson
// detail): the popup itself, closing the one whose button was pressed, the playback a video row
// starts and the preview of a downloaded file.
class LessonMediaHost {
public:
    // A popup over the host's view with the rows, built and added.
    static std::shared_ptr<DownloadPopupView> showPopup(platform::View& host, platform::Rect frame,
                                                        const platform::Value& rows, bool isVideo,
                                                        bool isCurriculum);
    // CLOSE: the popup holding the button that sent it goes (also one left under a newer one);
    // a file popup stays while a download runs, with the waiting tip.
    static void closePopup(platform::UISignal& signal);
    // PLAY_VIDEO: asks the media menu; a "0" reply presents the playback of the row, unless the
    // host presents a screen already (a quick second tap's reply opens no second one). The menu
    // request keeps the host alive until it has answered.
    static void playVideo(const std::shared_ptr<platform::ViewController>& host, const platform::Value& row);
    // OPEN_FILE: the preview of the file cached under the key, through the host's one data source.
    static void openFile(platform::ViewController& host, std::shared_ptr<PreviewDataSource>& dataSource,
                         const std::string& key);

private:
    static void presentPlayback(platform::ViewController& host, const platform::Value& row,
                                const platform::Value& menu);
};
