/*
 * Turns the view controller's lifecycle calls into signals that each screen sends to itself
 * through SignalBus. The names are built by signalName under the key "ScreenBoard". viewDidLoad
 * sends CREATE_VIEWS, LAYOUT_VIEWS and LOAD_DATAS in that order. Later layouts send LAYOUT_VIEWS
 * only when the view's size changes. willDestroy sends FREE_DATAS and DELETE_VIEWS only when the
 * view was loaded, then cancels requests and drops observers. The file also ties notice observers
 * and navigation-bar buttons to the screen.
 */
#include "platform/ui/ScreenBoard.h"

#include "platform/ui/BoardStack.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalBus.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"

namespace platform {

const ClassInfo& ScreenBoard::classInfo()
{
    // Each handler entry links a signal key to the member that receives signals under it; both
    // default to doing nothing.
    static const ClassInfo info("ScreenBoard", &ViewController::classInfo(),
                                {
                                    handler("ScreenBoard", &ScreenBoard::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &ScreenBoard::handleUISignal_NaviBar),
                                });
    return info;
}

// Each accessor builds its name on every call rather than caching it.
std::string ScreenBoard::CREATE_VIEWS() { return signalName("ScreenBoard", "CREATE_VIEWS"); }
std::string ScreenBoard::DELETE_VIEWS() { return signalName("ScreenBoard", "DELETE_VIEWS"); }
std::string ScreenBoard::LAYOUT_VIEWS() { return signalName("ScreenBoard", "LAYOUT_VIEWS"); }
std::string ScreenBoard::LOAD_DATAS() { return signalName("ScreenBoard", "LOAD_DATAS"); }
std::string ScreenBoard::FREE_DATAS() { return signalName("ScreenBoard", "FREE_DATAS"); }
std::string ScreenBoard::WILL_APPEAR() { return signalName("ScreenBoard", "WILL_APPEAR"); }
std::string ScreenBoard::DID_APPEAR() { return signalName("ScreenBoard", "DID_APPEAR"); }
std::string ScreenBoard::WILL_DISAPPEAR() { return signalName("ScreenBoard", "WILL_DISAPPEAR"); }
std::string ScreenBoard::DID_DISAPPEAR() { return signalName("ScreenBoard", "DID_DISAPPEAR"); }

ScreenBoard::ScreenBoard() = default;

ScreenBoard::~ScreenBoard() { NoticeCenter::shared().removeObserver(this); }

bool ScreenBoard::sendUISignal(const std::string& name, Value object)
{
    // The screen is both the sender and the place the signal goes, with the optional payload
    // attached.
    UISignal signal(name, this, std::move(object));
    return SignalBus::sendFrom(this, signal);
}

void ScreenBoard::sendEvent(const std::string& name) { sendUISignal(name); }

void ScreenBoard::viewDidLoad()
{
    sendEvent(CREATE_VIEWS());
    // Records the size before the first LAYOUT_VIEWS, so the layout pass that follows at the same
    // size does not send a second one.
    laidOutSize_ = view()->bounds().size();
    sendEvent(LAYOUT_VIEWS());
    sendEvent(LOAD_DATAS());
}

void ScreenBoard::viewWillAppear(bool) { sendEvent(WILL_APPEAR()); }
void ScreenBoard::viewDidAppear(bool) { sendEvent(DID_APPEAR()); }
void ScreenBoard::viewWillDisappear(bool) { sendEvent(WILL_DISAPPEAR()); }
void ScreenBoard::viewDidDisappear(bool) { sendEvent(DID_DISAPPEAR()); }

void ScreenBoard::viewDidLayoutSubviews()
{
    Size size = view()->bounds().size();
    // Rotating from 320x480 to 480x320 sends LAYOUT_VIEWS once; repeated passes at one size send
    // nothing.
    if (size == laidOutSize_) return;
    laidOutSize_ = size;
    sendEvent(LAYOUT_VIEWS());
}

void ScreenBoard::willDestroy()
{
    // The base class's teardown runs before the screen's own closing signals.
    ViewController::willDestroy();
    // A screen whose view never loaded never got CREATE_VIEWS, so it gets no FREE_DATAS or
    // DELETE_VIEWS either.
    if (isViewLoaded()) {
        sendEvent(FREE_DATAS());
        sendEvent(DELETE_VIEWS());
    }
    cancelAllRequests();
    // Observers are removed here, while the object is still whole, and again in the destructor.
    NoticeCenter::shared().removeObserver(this);
}

void ScreenBoard::observe(const std::string& name, std::function<void(const Notice&)> handler)
{
    // Registered under this, which the destructor and Responder::destroy both remove.
    NoticeCenter::shared().addObserver(this, name, std::move(handler));
}

void ScreenBoard::stopObserving(const std::string& name) { NoticeCenter::shared().removeObserver(this, name); }

NaviBar* ScreenBoard::naviBar() const
{
    auto* s = stack();
    // Null when the screen is in no stack.
    return s ? s->naviBar() : nullptr;
}

void ScreenBoard::showNavigationBar(bool animated)
{
    if (auto* s = stack()) s->setNaviBarHidden(false, animated);
}

void ScreenBoard::hideNavigationBar(bool animated)
{
    if (auto* s = stack()) s->setNaviBarHidden(true, animated);
}

void ScreenBoard::showBarButton(BarSide side, BarButton button)
{
    // The button is set on the navigation item; its touch comes back as a NaviBar signal.
    if (side == BarSide::Left)
        navigationItem().setLeftButton(std::move(button));
    else
        navigationItem().setRightButton(std::move(button));
}

void ScreenBoard::hideBarButton(BarSide side)
{
    if (side == BarSide::Left)
        navigationItem().setLeftButton(std::nullopt);
    else
        navigationItem().setRightButton(std::nullopt);
}

}  // namespace platform
