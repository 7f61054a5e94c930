/*
 * Holds the process-wide first responder, and the one about to replace it, in two file-level
 * pointers. Touches are passed up the nextResponder chain, and the creation and destruction hooks
 * that make<T> relies on run here. becomeFirstResponder takes over only after the current holder
 * agrees to resign.
 */
#include "platform/ui/Responder.h"

#include "platform/base/NoticeCenter.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
Responder* gFirstResponder = nullptr;
Responder* gPending = nullptr;
}

const ClassInfo& Responder::classInfo()
{
    static const ClassInfo info("Responder", nullptr);
    return info;
}

Responder::~Responder()
{
    // Clearing both pointers means firstResponder() and pendingFirstResponder() never return a
    // destroyed object.
    if (gFirstResponder == this) gFirstResponder = nullptr;
    if (gPending == this) gPending = nullptr;
}

Point Touch::locationIn(const View* v) const
{
    if (!v) return windowLocation;
    // Converts window to screen to v's coordinates. Without a window, the window location is taken
    // as the screen location.
    return v->convertFromScreen(window ? window->convertToScreen(windowLocation) : windowLocation);
}

void Responder::touchesBegan(const Touch& touch)
{
    // Each default hands the touch to the next responder; the chain ends where nextResponder() is
    // null.
    if (auto* next = nextResponder()) next->touchesBegan(touch);
}

void Responder::touchesMoved(const Touch& touch)
{
    if (auto* next = nextResponder()) next->touchesMoved(touch);
}

void Responder::touchesEnded(const Touch& touch)
{
    if (auto* next = nextResponder()) next->touchesEnded(touch);
}

void Responder::touchesCancelled(const Touch& touch)
{
    if (auto* next = nextResponder()) next->touchesCancelled(touch);
}

Responder* Responder::firstResponder() { return gFirstResponder; }

Responder* Responder::pendingFirstResponder() { return gPending; }

bool Responder::isFirstResponder() const { return gFirstResponder == this; }

bool Responder::becomeFirstResponder()
{
    if (gFirstResponder == this) return true;
    if (!canBecomeFirstResponder()) return false;
    // Set while the current holder resigns, so its hooks can ask who is taking over.
    gPending = this;
    bool resigned = !gFirstResponder || gFirstResponder->resignFirstResponder();
    gPending = nullptr;
    // A holder that refuses to resign keeps its place, and this call fails.
    if (!resigned) return false;
    gFirstResponder = this;
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder()
{
    if (gFirstResponder != this) return true;
    // Cleared before the hook, so didResignFirstResponder sees this responder as no longer first.
    gFirstResponder = nullptr;
    didResignFirstResponder();
    return true;
}

void Responder::finishCreation(Responder* object)
{
    object->didCreate();
    object->load();
}

void Responder::destroy(Responder* object, const void* mostDerived)
{
    // Both hooks run while the object is still whole, before delete.
    object->willDestroy();
    object->unload();
    // Observers registered under either address never hear of this object again.
    NoticeCenter::shared().removeObserver(mostDerived);
    NoticeCenter::shared().removeObserver(object);
    delete object;
}

}  // namespace platform
