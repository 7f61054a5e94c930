/*
 * Implements a map without tiles. Annotations are kept in insertion order, each with an optional
 * view from the delegate keyed by the annotation's address, and views of removed annotations are
 * pooled by reuse identifier. Positions come from the location service while the user's location
 * is shown, and they are dropped unless services are on and authorised. Coordinates map linearly
 * onto the bounds from the region's centre and deltas. draw() paints the grid, the pins, the
 * user's mark and the selected callout in that order.
 */
#include "platform/ui/MapView.h"

#include "platform/ui/MapAnnotation.h"
#include "platform/ui/MapAnnotationView.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Path.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

const Color kLand = Color::rgb(238, 234, 224);
const Color kGridLine = Color::rgb(214, 208, 196);
const Color kPin = Color::rgb(232, 69, 60);
const Color kUserMark = Color::rgb(0, 122, 255);
constexpr double kGridSpacing = 40;
constexpr double kCalloutHeight = 30;
const Font kCalloutFont = Font::system(14);

}  // namespace

const ClassInfo& MapView::classInfo()
{
    static const ClassInfo info("MapView", &View::classInfo());
    return info;
}

// Both constructors create the user's annotation, so userLocationAnnotation() never returns null.
MapView::MapView() : userAnnotation_(std::make_shared<UserLocationAnnotation>()) {}

MapView::MapView(Rect frame) : View(frame), userAnnotation_(std::make_shared<UserLocationAnnotation>()) {}

// Stops following on destruction, whatever showsUserLocation_ is.
MapView::~MapView() { LocationService::shared().unfollow(this); }

void MapView::setShowsUserLocation(bool shows)
{
    showsUserLocation_ = shows;
    if (shows)
        LocationService::shared().follow(this);
    else
        LocationService::shared().unfollow(this);
    setNeedsDisplay();
}

void MapView::positionDidChange(Coordinate position)
{
    // The user's position is the user's to give: with services off or without permission
    // there is no mark.
    const LocationService& service = LocationService::shared();
    if (!service.servicesEnabled() || !service.isAuthorized()) return;
    userLocation_ = position;
    userAnnotation_->coordinate = position;
    setNeedsDisplay();
    if (delegate_) delegate_->mapViewDidUpdateUserLocation(*this, position);
}

// ---- region ----

void MapView::setRegion(MapRegion region, bool)
{
    region_ = region;
    setNeedsDisplay();
}

Point MapView::pointForCoordinate(Coordinate c) const
{
    const Rect b = bounds();
    // A delta of zero or less puts every coordinate on that axis's centre line. For example, with
    // bounds 320 wide, centre longitude 10 and delta 2, longitude 11 gives x = 0.5 and a point at
    // 160 + 160 = 320, the right edge.
    const double x = region_.longitudeDelta > 0 ? (c.longitude - region_.center.longitude) / region_.longitudeDelta : 0;
    const double y = region_.latitudeDelta > 0 ? (c.latitude - region_.center.latitude) / region_.latitudeDelta : 0;
    // North is up.
    return {b.width / 2 + x * b.width, b.height / 2 - y * b.height};
}

// ---- annotations ----

void MapView::addAnnotation(std::shared_ptr<MapAnnotation> annotation)
{
    if (!annotation) return;
    annotations_.push_back(annotation);
    // A view is recorded only when the delegate returns one; an annotation without a view is still
    // drawn as a pin and may show a callout.
    if (delegate_)
        if (auto view = delegate_->viewForAnnotation(*this, annotation)) views_[annotation.get()] = view;
    setNeedsDisplay();
}

void MapView::removeAnnotation(const std::shared_ptr<MapAnnotation>& annotation)
{
    // Removes every entry holding this pointer.
    annotations_.erase(std::remove(annotations_.begin(), annotations_.end(), annotation), annotations_.end());
    if (auto it = views_.find(annotation.get()); it != views_.end()) {
        // The view gives up its annotation before joining its identifier's pool, and the map entry
        // is erased so viewForAnnotation no longer finds it.
        it->second->setAnnotation(nullptr);
        pool_[it->second->reuseIdentifier()].push_back(it->second);
        views_.erase(it);
    }
    // Removing the selected annotation closes its callout.
    if (selected_ == annotation) selected_.reset();
    setNeedsDisplay();
}

std::shared_ptr<MapAnnotationView> MapView::dequeueReusableAnnotationView(const std::string& identifier)
{
    // operator[] makes an empty pool for an unseen identifier, which then yields null.
    auto& pool = pool_[identifier];
    if (pool.empty()) return nullptr;
    // Hands out the view pooled most recently.
    auto view = pool.back();
    pool.pop_back();
    return view;
}

void MapView::selectAnnotation(const std::shared_ptr<MapAnnotation>& annotation, bool)
{
    // Replaces any earlier selection with no check that the annotation is on the map; a null
    // pointer deselects.
    selected_ = annotation;
    setNeedsDisplay();
}

MapAnnotationView* MapView::viewForAnnotation(const MapAnnotation& annotation) const
{
    auto it = views_.find(&annotation);
    return it == views_.end() ? nullptr : it->second.get();
}

std::optional<std::string> MapView::calloutText() const
{
    if (!selected_) return std::nullopt;
    // The user's annotation needs a received position, and any other needs either no view or a
    // view that allows callouts.
    if (selected_->isUserLocation()) {
        if (!userLocation_) return std::nullopt;
    } else {
        MapAnnotationView* view = viewForAnnotation(*selected_);
        if (view && !view->canShowCallout()) return std::nullopt;
    }
    // A callout without a title has nothing to show.
    if (selected_->title.empty()) return std::nullopt;
    return selected_->title;
}

// ---- drawing ----

void MapView::draw(Painter& painter, Rect dirty)
{
    View::draw(painter, dirty);
    drawGrid(painter);
    // Pins are drawn in insertion order, so later ones cover earlier ones, and the user's mark and
    // the callout go over every pin.
    for (const auto& annotation : annotations_) drawPin(painter, pointForCoordinate(annotation->coordinate));
    if (showsUserLocation_ && userLocation_) drawUserMark(painter, pointForCoordinate(*userLocation_));
    if (auto text = calloutText()) {
        Point at = pointForCoordinate(selected_->coordinate);
        // Above the pin's head, or above the user's mark.
        drawCallout(painter, {at.x, at.y - (selected_->isUserLocation() ? 10 : 30)}, *text);
    }
}

void MapView::drawGrid(Painter& painter) const
{
    const Rect b = bounds();
    Path land;
    land.addRect(b);
    painter.fillPath(land, kLand);
    Path grid;
    const Point centre{b.width / 2, b.height / 2};
    // Lines are offset so that one passes through the centre: a width of 320 (centre 160) starts
    // at 0, and a width of 300 (centre 150) starts at fmod(150, 40) = 30.
    for (double x = std::fmod(centre.x, kGridSpacing); x <= b.width; x += kGridSpacing) {
        grid.moveTo(x, 0);
        grid.lineTo(x, b.height);
    }
    for (double y = std::fmod(centre.y, kGridSpacing); y <= b.height; y += kGridSpacing) {
        grid.moveTo(0, y);
        grid.lineTo(b.width, y);
    }
    painter.strokePath(grid, StrokeStyle{kGridLine, 1});
}

void MapView::drawPin(Painter& painter, Point at) const
{
    Path stem;
    stem.moveTo(at);
    // The stem rises 20 points from the coordinate, and the head is centred 4 points above its
    // top, so the pin's foot is the coordinate itself.
    stem.lineTo(at.x, at.y - 20);
    painter.strokePath(stem, StrokeStyle{Color::rgb(90, 90, 90), 2});
    Path head;
    head.arc({at.x, at.y - 24}, 7, 0, 2 * M_PI);
    head.close();
    painter.fillPath(head, kPin);
}

void MapView::drawUserMark(Painter& painter, Point at) const
{
    Path ring;
    // The white disc is 3 points wider than the blue dot on top of it, leaving a ring.
    ring.arc(at, 9, 0, 2 * M_PI);
    ring.close();
    painter.fillPath(ring, Color::white());
    Path dot;
    dot.arc(at, 6, 0, 2 * M_PI);
    dot.close();
    painter.fillPath(dot, kUserMark);
}

void MapView::drawCallout(Painter& painter, Point tip, const std::string& text) const
{
    // At most 200 wide, keeping 10 points clear on each side of a narrow view; a view 180 wide
    // gives 160.
    const double width = std::min(bounds().width - 20, 200.0);
    // The box ends 8 points above the tip, and the triangle fills that gap down to the tip.
    Rect box{tip.x - width / 2, tip.y - 8 - kCalloutHeight, width, kCalloutHeight};
    Path bubble;
    bubble.addRect(box);
    bubble.moveTo(tip.x - 8, box.maxY());
    bubble.lineTo(tip.x, tip.y);
    bubble.lineTo(tip.x + 8, box.maxY());
    bubble.close();
    painter.fillPath(bubble, Color::white());
    painter.drawText(text, kCalloutFont, Color::black(), {box.x + 6, box.y + 6, box.width - 12, kCalloutHeight - 12},
                     TextAlignment::Center);
}

}  // namespace platform
