/*
 * A single process-wide cast button, created on demand under a mutex and removed by
 * resetSharedInstance. Screens register with addScreen. A press goes through btnAirplay to the
 * first registered screen that is shown, or else to the last one still alive. isAnswering reports
 * whether a cast, or the request answering it, is still in progress.
 */
#include "core/SingalLetonButton.h"

#include "core/BaseBoard.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/TabRouter.h"

#include <algorithm>
#include <mutex>

namespace {

std::shared_ptr<SingalLetonButton>& buttonSlot()
{
    // Allocated on the heap and never deleted, so it is not destroyed at process exit.
    static auto* button = new std::shared_ptr<SingalLetonButton>();   // lives for the process
    return *button;
}

std::mutex& slotMutex()
{
    static auto* mutex = new std::mutex();
    return *mutex;
}

// In front on a stack that is on a window: itself, or the screen it is shown in. A tab screen
// behind another tab counts as long as the screen with the tabs does; a screen pushed over it
// does not.
bool isShown(const platform::ViewController& screen)
{
    if (const platform::BoardStack* stack = screen.navigationController()) {
        const platform::ViewController* entry = &screen;
        while (entry->parent() && entry->parent() != stack) entry = entry->parent();
        return entry == stack->topViewController() && stack->isVisible();
    }
    platform::TabRouter& router = platform::TabRouter::shared();
    if (router.holds(&screen)) {
        const platform::ViewController* host = router.host();
        // A tab screen is shown while its host is shown; the host itself is excluded so that it
        // does not recurse into itself.
        return host && host != &screen && isShown(*host);
    }
    // A screen neither on a stack nor under the tabs falls back to its own visibility.
    return screen.isVisible();
}

}  // namespace

const platform::ClassInfo& SingalLetonButton::classInfo()
{
    static const platform::ClassInfo info("SingalLetonButton", &platform::Button::classInfo());
    return info;
}

const std::shared_ptr<SingalLetonButton>& SingalLetonButton::shareInstance()
{
    std::lock_guard lock(slotMutex());
    auto& button = buttonSlot();
    if (!button) button = platform::make<SingalLetonButton>();
    return button;
}

void SingalLetonButton::resetSharedInstance()
{
    std::shared_ptr<SingalLetonButton> old;
    {
        std::lock_guard lock(slotMutex());
        old = std::move(buttonSlot());
        buttonSlot().reset();
    }
    // The view is removed after the lock is released, so that view work never runs while holding
    // the mutex.
    if (old) old->removeFromSuperview();
}

SingalLetonButton::SingalLetonButton()
{
    addAction(platform::TouchUpInside, [this](platform::Control&) { pressed(); });
}

BaseBoard* SingalLetonButton::target() const
{
    BaseBoard* lastAlive = nullptr;
    for (const auto& screen : screens_) {
        BaseBoard* board = screen.get();
        if (!board) continue;
        // The first shown screen in registration order wins; otherwise the last live screen found
        // is used.
        if (isShown(*board)) return board;
        lastAlive = board;
    }
    return lastAlive;
}

void SingalLetonButton::addScreen(BaseBoard* board)
{
    // Dead entries are dropped and duplicates ignored, so a screen registered twice keeps its
    // first place.
    std::erase_if(screens_, [](const auto& screen) { return !screen.get(); });
    if (std::none_of(screens_.begin(), screens_.end(), [&](const auto& screen) { return screen.get() == board; }))
        screens_.emplace_back(board);
}

bool SingalLetonButton::isAnswering() const
{
    // A live cast object counts as answering, whatever the state of the request.
    if (!cast_.expired()) return true;
    auto request = request_.lock();
    // A request that is Ready or still sending counts; a finished one does not.
    return request && (request->state() == platform::FormRequest::State::Ready || request->sending());
}

void SingalLetonButton::answerWith(const std::shared_ptr<platform::FormRequest>& request) { request_ = request; }

void SingalLetonButton::pressed()
{
    // A press with no live screen does nothing.
    if (BaseBoard* board = target()) board->btnAirplay(*this);
}
