#include "platform/ui/MapView.h"

namespace platform {

const ClassInfo& MapView::classInfo()
{
    static const ClassInfo info("MapView", &View::classInfo());
    return info;
}

MapView::MapView() = default;

MapView::MapView(Rect frame) : View(frame) {}

MapView::~MapView() { LocationService::shared().unfollow(this); }

void MapView::setShowsUserLocation(bool shows)
{
    showsUserLocation_ = shows;
    if (shows)
        LocationService::shared().follow(this);
    else
        LocationService::shared().unfollow(this);
}

void MapView::positionDidChange(Coordinate position)
{
    userLocation_ = position;
    if (delegate_) delegate_->mapViewDidUpdateUserLocation(*this, position);
}

}  // namespace platform
