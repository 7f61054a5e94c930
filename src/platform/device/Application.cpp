/*
 * Moves the application between NotRunning, Inactive, Active and Background, telling the delegate
 * of each step and posting the matching notice for resigning, becoming active and terminating.
 * Each step copies the delegate into a local before calling it, so a delegate that calls reset()
 * during its own call stays alive until that call returns. A repeating keep-alive timer runs the
 * stored handler while in the background; it starts on entering the background and stops on
 * returning, terminating, resetting or taking a new handler.
 */
#include "platform/device/Application.h"

#include "platform/base/NoticeCenter.h"
#include "platform/base/RunLoop.h"

namespace platform {

Application& Application::shared()
{
    // Never deleted, so the timer lambda that captures this stays valid and no destructor runs at
    // exit.
    static Application* application = new Application();   // lives for the process
    return *application;
}

void Application::launch(std::shared_ptr<ApplicationDelegate> delegate)
{
    delegate_ = std::move(delegate);
    // Launch passes through Inactive so the delegate hears the launch before becomeActive() makes
    // the state Active.
    state_ = State::Inactive;
    if (delegate_) delegate_->didFinishLaunching();
    becomeActive();
}

void Application::enterBackground()
{
    if (state_ != State::Active) return;
    auto delegate = delegate_;
    resignActive();
    state_ = State::Background;
    if (delegate) delegate->didEnterBackground();
    // With no handler, no timer runs; a handler set later while in the background starts its own
    // timer.
    if (keepAlive_) startKeepAliveTimer();
}

void Application::enterForeground()
{
    if (state_ != State::Background) return;
    auto delegate = delegate_;
    stopKeepAliveTimer();
    state_ = State::Inactive;
    if (delegate) delegate->willEnterForeground();
    becomeActive();
}

void Application::becomeActive()
{
    auto delegate = delegate_;
    state_ = State::Active;
    if (delegate) delegate->didBecomeActive();
    NoticeCenter::shared().post(kDidBecomeActiveNotice);
}

void Application::resignActive()
{
    auto delegate = delegate_;
    state_ = State::Inactive;
    if (delegate) delegate->willResignActive();
    NoticeCenter::shared().post(kWillResignActiveNotice);
}

void Application::terminate()
{
    // A second call does nothing, because the state is NotRunning after the first.
    if (state_ == State::NotRunning) return;
    stopKeepAliveTimer();
    auto delegate = delegate_;
    if (delegate) delegate->willTerminate();
    NoticeCenter::shared().post(kWillTerminateNotice);
    state_ = State::NotRunning;
}

bool Application::setKeepAliveTimeout(double timeout, std::function<void()> handler)
{
    // A refused call, say a timeout of 300, returns before stopping anything, so the handler
    // already kept goes on running.
    if (!handler || timeout < kMinimumKeepAliveTimeout) return false;
    stopKeepAliveTimer();
    keepAlive_ = std::move(handler);
    keepAliveTimeout_ = timeout;
    if (state_ == State::Background) startKeepAliveTimer();
    return true;
}

void Application::clearKeepAliveTimeout()
{
    stopKeepAliveTimer();
    keepAlive_ = nullptr;
    keepAliveTimeout_ = 0;
}

void Application::startKeepAliveTimer()
{
    // Stopping first keeps at most one timer running.
    stopKeepAliveTimer();
    // The application object lives for the process, so the timer needs no target to keep.
    keepAliveTimer_ = Timer::schedule(seconds(keepAliveTimeout_), true, nullptr, [this](Timer&) {
        if (keepAlive_ && state_ == State::Background) {
            // The handler runs from a copy, so one that clears or replaces itself still runs to
            // its end.
            auto handler = keepAlive_;
            handler();
        }
    });
}

void Application::stopKeepAliveTimer()
{
    if (keepAliveTimer_) keepAliveTimer_->invalidate();
    keepAliveTimer_.reset();
}

void Application::reset()
{
    stopKeepAliveTimer();
    keepAlive_ = nullptr;
    keepAliveTimeout_ = 0;
    delegate_.reset();
    state_ = State::NotRunning;
}

}  // namespace platform
