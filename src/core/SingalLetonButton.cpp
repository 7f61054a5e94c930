#include "core/SingalLetonButton.h"

#include "core/BaseBoard.h"

#include <mutex>

namespace {

std::shared_ptr<SingalLetonButton>& slot()
{
    static auto* button = new std::shared_ptr<SingalLetonButton>();   // lives for the process
    return *button;
}

std::mutex& slotMutex()
{
    static auto* mutex = new std::mutex();
    return *mutex;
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
    auto& button = slot();
    if (!button) button = platform::make<SingalLetonButton>();
    return button;
}

void SingalLetonButton::resetSharedInstance()
{
    std::shared_ptr<SingalLetonButton> old;
    {
        std::lock_guard lock(slotMutex());
        old = std::move(slot());
        slot().reset();
    }
    if (old) old->removeFromSuperview();
}

SingalLetonButton::SingalLetonButton()
{
    addAction(platform::TouchUpInside, [this](platform::Control&) { pressed(); });
}

void SingalLetonButton::setTarget(BaseBoard* board) { target_ = platform::WeakRef<BaseBoard>(board); }

void SingalLetonButton::pressed()
{
    if (BaseBoard* board = target_.get()) board->btnAirplay(*this);
}
