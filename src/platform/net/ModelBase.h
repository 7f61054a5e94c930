#pragma once

#include "platform/net/RequestOwner.h"

#include <memory>
#include <utility>

namespace platform {

// Base of the models that are not screens (stores, pollers, uploaders). load() runs once the
// model is fully built and unload() just before it goes, so both can use the subclass. Its
// requests are cancelled when it is destroyed, like a screen's.
class ModelBase : public RequestOwner {
public:
    ~ModelBase() override = default;

    virtual void load() {}
    virtual void unload() {}

    // Builds a model and calls load(); unload() runs when the last reference goes.
    template <typename T, typename... Args>
    static std::shared_ptr<T> create(Args&&... args)
    {
        std::shared_ptr<T> model(new T(std::forward<Args>(args)...), [](T* m) {
            m->unload();
            delete m;
        });
        model->load();
        return model;
    }

    // The one shared instance of T, made by create() on first use. It lives for the rest of
    // the process unless a test drops it with resetSharedInstance.
    template <typename T>
    static const std::shared_ptr<T>& sharedInstance()
    {
        auto& slot = sharedSlot<T>();
        if (!slot) slot = create<T>();
        return slot;
    }

    template <typename T>
    static bool hasSharedInstance()
    {
        return sharedSlot<T>() != nullptr;
    }

    template <typename T>
    static void resetSharedInstance()
    {
        auto old = std::move(sharedSlot<T>());
        sharedSlot<T>().reset();
    }

protected:
    ModelBase() = default;

private:
    template <typename T>
    static std::shared_ptr<T>& sharedSlot()
    {
        static std::shared_ptr<T>* slot = new std::shared_ptr<T>();   // never destroyed at exit
        return *slot;
    }
};

}  // namespace platform
