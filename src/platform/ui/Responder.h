#pragma once

#include "platform/ui/ClassInfo.h"
#include "platform/gfx/Geometry.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class View;
class Window;

// One finger on the screen, in window coordinates.
struct Touch {
    Point windowLocation;
    View* view = nullptr;      // the view the touch started on
    Window* window = nullptr;
    int tapCount = 1;
    // The finger went further than a tap may since it pressed: a drag.
    bool dragged = false;
    // The location in v's own coordinates.
    Point locationIn(const View* v) const;
};

// The base of views and screens: class reporting for signal routing, the creation hooks, the
// touch chain and the first-responder model.
//
// Views and screens are shared objects (a pending delayed call or a live timer may keep a
// screen alive). Create them with make<T>(...): it runs load() once the object is shared, so
// weak links to it work there, and unload() just before it is destroyed.
class Responder : public std::enable_shared_from_this<Responder> {
public:
    Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder();

    static const ClassInfo& classInfo();
    virtual const ClassInfo& info() const { return classInfo(); }
    const std::string& className() const { return info().name(); }
    bool isKindOf(std::string_view name) const { return info().isKindOf(name); }

    virtual void load() {}
    virtual void unload() {}

    // Touches that a responder does not take go on to the next one: a view's superview, or
    // the controller whose view it is.
    virtual Responder* nextResponder() const { return nullptr; }
    virtual void touchesBegan(const Touch& touch);
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch);
    virtual void touchesCancelled(const Touch& touch);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static Responder* firstResponder();
    // The responder about to become first while the current one resigns.
    static Responder* pendingFirstResponder();
    // Text inputs: becoming first responder raises the keyboard.
    virtual bool takesKeyboard() const { return false; }

    // Used by make<T>.
    static void finishCreation(Responder* object);
    static void destroy(Responder* object, const void* mostDerived);

protected:
    // Runs before load(), for bases that build themselves from the class name (templates).
    virtual void didCreate() {}
    // Runs before unload() while the object is intact (screens send their last events).
    virtual void willDestroy() {}
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args)
{
    T* raw = new T(std::forward<Args>(args)...);
    std::shared_ptr<T> object(raw, [](T* p) { Responder::destroy(p, dynamic_cast<const void*>(p)); });
    Responder::finishCreation(raw);
    return object;
}

// A shared pointer to an object made by make<T> (or std::make_shared), from a plain pointer.
template <class T>
std::shared_ptr<T> sharedFrom(T* object)
{
    if (!object) return nullptr;
    auto self = object->weak_from_this().lock();
    return std::dynamic_pointer_cast<T>(self);
}

// A link to a delegate or target that does not keep it alive: get() is null once a
// shared object behind it is gone. Objects that are not shared are taken as they are.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* object) : ptr_(object)
    {
        if (auto* responder = dynamic_cast<Responder*>(object)) {
            auto weak = responder->weak_from_this();
            if (!weak.expired()) {
                alive_ = weak;
                tracked_ = true;
            }
        }
    }
    T* get() const { return (tracked_ && alive_.expired()) ? nullptr : ptr_; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<Responder> alive_;
    bool tracked_ = false;
};

}  // namespace platform
