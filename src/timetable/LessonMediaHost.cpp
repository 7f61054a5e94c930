/*
 * Collects the steps shared by screens that show a lesson's videos and files in popups: adding a
 * popup over a host view, closing it from a button inside it, starting playback after a media-menu
 * request, and previewing a cached file. All members are static and hold no state; the host passes
 * in what each step needs, including the preview data source it keeps between calls. Playback and
 * preview are presented on the host view controller.
 */
#include "timetable/LessonMediaHost.h"

#include "core/LoginStore.h"
#include "core/ReplyEnvelope.h"
#include "core/DownloadPopupCell.h"
#include "core/DownloadPopupView.h"
#include "core/PreviewDataSource.h"
#include "core/QelModelLocator.h"
#include "platform/base/KeyFileCache.h"
#include "platform/net/JsonWebClient.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/PreviewController.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "views/PlaybackController/RoPlaybackCourseViewController.h"

using namespace platform;

namespace {

// Appended to the school's veURL to ask for the media menu.
constexpr const char* kMenuPath = "webservices/app_lumo.shtml?method=getMenu";

// The popup holding the view, if any.
DownloadPopupView* downloadPopupOf(View* view)
{
    // Walks up the superview chain, so a button deep inside a popup's rows still finds the popup;
    // a view outside any popup gives null.
    for (View* v = view; v; v = v->superview())
        if (auto* popup = dynamic_cast<DownloadPopupView*>(v)) return popup;
    return nullptr;
}

// The rows of the host's popups show anew whether their files are kept.
void reloadFilePopups(View& hostView)
{
    // Only the host view's direct subviews are checked.
    for (const auto& subview : hostView.subviews())
        if (auto* popup = dynamic_cast<DownloadPopupView*>(subview.get())) popup->myTableView()->reloadData();
}

}  // namespace

std::shared_ptr<DownloadPopupView> LessonMediaHost::showPopup(View& host, Rect frame, const Value& rows, bool isVideo,
                                                              bool isCurriculum)
{
    auto popup = make<DownloadPopupView>(frame);
    popup->setArrayData(rows);
    popup->setIsVideo(isVideo);
    popup->setIsCurriculum(isCurriculum);
    // Content is loaded only after the rows and both flags are set, since it is built from them.
    popup->loadContent();
    host.addSubview(popup);
    return popup;
}

void LessonMediaHost::closePopup(UISignal& signal)
{
    DownloadPopupView* popup = downloadPopupOf(signal.sourceView());
    if (!popup) return;
    // A true signal object closes the popup in any case; otherwise a running download keeps it
    // open and only shows the tip.
    if (!signal.object().toBool() && QelModelLocator::shareModelLocator().isDownloading()) {
        ToastCenter::shared().showMessage(DownloadPopupView::kWaitTip);
        return;
    }
    popup->removeFromSuperview();
}

void LessonMediaHost::playVideo(const std::shared_ptr<ViewController>& host, const Value& row)
{
    std::string address = LoginStore::school()["veURL"].toText() + kMenuPath;
    JsonWebClient client;
    // The reply lambda holds the host's shared_ptr, keeping it alive until the answer; a failed
    // request does nothing.
    client.post(
        host, address, Value::dict(),
        [host, row](const Value& reply) {
            ReplyEnvelope menu(reply);
            if (menu.statusText() == "0") presentPlayback(*host, row, menu.result());
        },
        [](const std::string&) {});
}

void LessonMediaHost::presentPlayback(ViewController& host, const Value& row, const Value& menu)
{
    // The type comes from the menu's first entry; an absent type presents nothing.
    const Value& type = menu.at(0)["menu_type"];
    // A screen presented over the host (or over the stack it stands on) is the first playback.
    BoardStack* stack = host.navigationController();
    if (type.isAbsent() || host.presentedViewController() || (stack && stack->presentedViewController())) return;
    auto playback = make<RoPlaybackCourseViewController>();
    playback->setCourse_id(row["uuid"].toText());
    playback->setSchoolServerAddress(row["masterUrl"].toText());
    playback->setVeServerAddress(row["veUrl"].toText());
    playback->setVideoType(type.toText());
    playback->setDic(row);
    host.present(playback, true);
}

void LessonMediaHost::openFile(ViewController& host, std::shared_ptr<PreviewDataSource>& dataSource,
                               const std::string& key)
{
    // Made on the first call and then reused, so the host keeps one data source across previews.
    if (!dataSource) dataSource = std::make_shared<PreviewDataSource>();
    dataSource->setPath(KeyFileCache::shared().pathForKey(key));
    // A cached file that does not open (cut short, damaged) would otherwise stay "已下载" for
    // good: it leaves the cache, and the host's file rows offer the download again.
    std::weak_ptr<Responder> weakHost = host.weak_from_this();
    // The host is held weakly so this callback does not keep a closed screen alive; with the host
    // gone only the cache entry is removed.
    dataSource->setCannotOpen([key, weakHost] {
        KeyFileCache::shared().remove(key);
        const std::shared_ptr<Responder> locked = weakHost.lock();
        if (auto* shown = dynamic_cast<ViewController*>(locked.get())) reloadFilePopups(*shown->view());
    });
    auto preview = make<PreviewController>();
    preview->setTitle(DownloadPopupCell::titleOfKey(key));
    preview->setDataSource(dataSource);
    host.present(preview, true);
}
