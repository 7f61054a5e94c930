/*
 * Builds the public-account tab as a strip of three segments, with one pane below it per segment.
 * Choosing a segment sends its signal; the handler then makes the matching pane on first use
 * through showPane and adds it again on top. The feed and school panes refresh on every choice.
 * Leaving either of them for another pane hides the application pane's keyboard. The
 * "newPublicInfo" notice selects the first segment and sends INFO again.
 */
#include "public/PublicBoard.h"

#include "core/ZoPhotoBrowser.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/SignalSegmentedControl.h"
#include "platform/ui/UISignal.h"
#include "public/CreateAccountView.h"
#include "public/PublicInfoView.h"
#include "public/SchoolPublicView.h"

using namespace platform;

namespace {

// Sizes are in points. The last two are subtracted from the screen height in paneFrame.
constexpr double kPublicSegmentWidth = 260, kPaneTop = 50, kPublicTabbarHeight = 50, kPublicBarsAbove = 64;

}  // namespace

PublicBoard::~PublicBoard() = default;

const ClassInfo& PublicBoard::classInfo()
{
    // Built once, on the first call. Signals from this board and from the screen lifecycle each go
    // to their own handler.
    static const ClassInfo info("PublicBoard", &BaseBoard::classInfo(),
                                {
                                    handler("PublicBoard", &PublicBoard::handleUISignal_PublicBoard),
                                    handler("ScreenBoard", &PublicBoard::handleUISignal_ScreenBoard),
                                });
    return info;
}

std::string PublicBoard::INFO() { return signalName("PublicBoard", "INFO"); }
std::string PublicBoard::PUBLIC() { return signalName("PublicBoard", "PUBLIC"); }
std::string PublicBoard::CREATE() { return signalName("PublicBoard", "CREATE"); }

PublicInfoView* PublicBoard::viewPublicInfo() const { return static_cast<PublicInfoView*>(viewPublicInfo_.get()); }
SchoolPublicView* PublicBoard::viewSchoolPublic() const
{
    return static_cast<SchoolPublicView*>(viewSchoolPublic_.get());
}
CreateAccountView* PublicBoard::viewCreate() const { return static_cast<CreateAccountView*>(viewCreate_.get()); }

void PublicBoard::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        setTitle("公众号");
        loadContent();
        // The segment index is set before INFO is sent, so the strip shows the feed as chosen.
        observe("newPublicInfo", [this](const Notice&) {
            segment_->setSelectedSegmentIndex(0);
            sendUISignal(INFO());
            if (viewPublicInfo_) viewPublicInfo_->refresh();
        });
    } else if (signal.is(WILL_APPEAR())) {
        // The navigation bar is hidden on every appearance.
        showNavigationBar(false);
        // The feed stays as it was (back from the comments screen, say); the accounts reload.
        if (viewSchoolPublic_) viewSchoolPublic_->refresh();
    } else if (signal.is(WILL_DISAPPEAR())) {
        // A popup left open is removed when the board goes away.
        removePopup();
    }
}

void PublicBoard::loadContent()
{
    // The signals must follow the titles' order, because segment i sends the i-th signal.
    segment_ = make<SignalSegmentedControl>(std::vector<std::string>{"公众号信息", "校园公众号", "申请公众号"});
    segment_->setSegmentSignals({INFO(), PUBLIC(), CREATE()});
    segment_->setTintColor(Color::rgb(117, 213, 73));
    // The strip is centred horizontally. On a 320-point-wide view its x is (320 - 260) / 2 = 30.
    segment_->setFrame({(view()->width() - kPublicSegmentWidth) / 2, 10, kPublicSegmentWidth, 30});
    segment_->setSelectedSegmentIndex(0);
    view()->addSubview(segment_);
    // INFO is sent directly, so the feed pane is built and shown as soon as the strip exists.
    sendUISignal(INFO());
}

// From the screen's size: a pane made after the view went under the navigation bar would
// otherwise stop 64 points short of the others.
Rect PublicBoard::paneFrame()
{
    // On a 568-point-high screen the pane is 568 - 50 - 50 - 64 = 404 points high, starting 50
    // points down.
    return {0, kPaneTop, MainScreen::width(), MainScreen::height() - kPaneTop - kPublicTabbarHeight - kPublicBarsAbove};
}

template <class Pane>
Pane& PublicBoard::showPane(std::shared_ptr<PublicPane>& pane)
{
    // A pane is created and loaded only once. Later choices reuse the same object with its rows
    // and scroll position.
    if (!pane) {
        pane = make<Pane>(paneFrame());
        pane->loadContent();
        pane->setPublicBoard(this);
    }
    // Adding an existing pane again puts it above the other two, which stay in the view
    // underneath.
    view()->addSubview(pane);
    // The cast holds because each slot is only ever filled by the one pane type it is used with.
    return static_cast<Pane&>(*pane);
}

void PublicBoard::hideApplicationKeyboard()
{
    // Until the application pane exists there is no keyboard of its own to hide.
    if (viewCreate_) viewCreate_->hideKeyboard();
}

void PublicBoard::handleUISignal_PublicBoard(UISignal& signal)
{
    if (signal.is(INFO())) {
        showPane<PublicInfoView>(viewPublicInfo_).refresh();
        hideApplicationKeyboard();
    } else if (signal.is(PUBLIC())) {
        showPane<SchoolPublicView>(viewSchoolPublic_).refresh();
        hideApplicationKeyboard();
    } else if (signal.is(CREATE())) {
        // The application pane is shown without a refresh, and its keyboard is left as it is.
        showPane<CreateAccountView>(viewCreate_);
    }
}

void PublicBoard::showFullImage(const Value& pics, ImageView& imgV, size_t index)
{
    ZoPhotoBrowser::showPictures(pics, imgV, index);
}
