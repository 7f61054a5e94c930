/*
 * Declares the view a map pairs with one annotation, plus its pin subclass. MapView stores the
 * annotation in the view and, on removal, clears it and pools the view under its reuse identifier
 * for dequeueing.
 */
#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {

class MapAnnotation;

// The view a map shows for one annotation, reused by its identifier once its annotation leaves.
class MapAnnotationView : public View {
public:
    // The identifier is fixed for the view's life and picks the pool it goes back to.
    explicit MapAnnotationView(std::string reuseIdentifier) : reuseIdentifier_(std::move(reuseIdentifier)) {}
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<MapAnnotation>& annotation() const { return annotation_; }
    // Takes shared ownership; MapView sets it to null when the view joins a pool.
    void setAnnotation(std::shared_ptr<MapAnnotation> annotation) { annotation_ = std::move(annotation); }
    bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool can) { canShowCallout_ = can; }

private:
    std::string reuseIdentifier_;
    std::shared_ptr<MapAnnotation> annotation_;
    // Off by default, and MapView opens no callout for an annotation whose view leaves this false.
    bool canShowCallout_ = false;
};

// The platform's pin.
class PinAnnotationView : public MapAnnotationView {
public:
    using MapAnnotationView::MapAnnotationView;
    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    bool animatesDrop() const { return animatesDrop_; }
    void setAnimatesDrop(bool animates) { animatesDrop_ = animates; }

private:
    bool animatesDrop_ = false;
};

}  // namespace platform
