#pragma once

#include "platform/ui/Control.h"
#include "platform/gfx/Image.h"

#include <string>
#include <vector>

namespace platform {

class Button;
class ImageView;
class View;
class WebImageCache;
struct WebPicture;

// Views showing remote pictures through a WebImageCache (the shared one unless given).
//
// Binding a view to an address shows the placeholder (a bundle image name; none: the view is
// cleared) until the picture arrives and is decoded (off the run loop, for the view's size), then
// the picture; a picture that cannot be had or does not decode leaves the placeholder. A picture
// already in memory shows at once. Binding the same view again (a reused table cell given
// another address) or unbinding it drops what the earlier binding would still have shown, so a
// late picture never lands on a view that moved on.
//
// Views must be owned by a shared_ptr (as every view of the tree is): a view that is gone when
// its picture arrives is left alone.
void setImageWithURL(ImageView& view, const std::string& url, const std::string& placeholder = {},
                     WebImageCache* cache = nullptr);
void setBackgroundImageWithURL(Button& button, const std::string& url, const std::string& placeholder = {},
                               unsigned state = StateNormal, WebImageCache* cache = nullptr);
// Stops every binding of the view (its image, and a button's backgrounds); what it shows stays.
void cancelImageLoad(View& view);

// Fetches pictures into the cache ahead of the views that will show them.
void prefetchImageURLs(const std::vector<std::string>& urls, WebImageCache* cache = nullptr);

// The image a view shows for a fetched picture: named by its address, sized by its pixels.
ImageRef imageForPicture(const WebPicture& picture);

}  // namespace platform
