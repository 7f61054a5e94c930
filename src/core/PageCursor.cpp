/*
 * Tracks the offset of a paged list that has pull-to-refresh and load-more controls. The caller
 * takes an offset from refresh or more, sends its request and passes it to asked, then reports it
 * through failed or finished. Requests are held weakly, so the cursor never keeps one alive.
 */
#include "core/PageCursor.h"

#include "platform/net/FormRequest.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"

PageCursor::PageCursor(int pageSize) : pageSize_(pageSize) {}

PageCursor::~PageCursor() = default;

void PageCursor::setLoaders(std::shared_ptr<platform::PullRefreshControl> refresher,
                            std::shared_ptr<platform::LoadMoreControl> loader)
{
    refresher_ = std::move(refresher);
    loader_ = std::move(loader);
}

int PageCursor::refresh()
{
    pageOffset_ = 0;
    lastAsk_ = Ask::Refresh;
    return pageOffset_;
}

// With a page size of 20, a first more gives 20 and a second gives 40; while one is pending, more
// gives nothing and the offset is unchanged.
std::optional<int> PageCursor::more()
{
    if (moreOnItsWay()) return std::nullopt;
    pageOffset_ += pageSize_;
    lastAsk_ = Ask::More;
    return pageOffset_;
}

void PageCursor::asked(const std::shared_ptr<platform::FormRequest>& request)
{
    // Must follow the refresh or more it answers, since lastAsk_ picks the slot the request fills.
    last_ = request;
    (lastAsk_ == Ask::More ? loadingMore_ : refreshing_) = request;
}

bool PageCursor::isCurrent(const platform::FormRequest& request) const { return last_.lock().get() == &request; }

void PageCursor::failed(const platform::FormRequest& request)
{
    // Only the latest request rolls the offset back; a stale failure changes nothing.
    if (!isCurrent(request)) return;
    last_.reset();
    // The guard keeps the offset from going below zero: after a failed refresh it stays 0, and a
    // failed more at 20 returns it to 0.
    if (pageOffset_ >= pageSize_) pageOffset_ -= pageSize_;
}

// Stops whichever control started the request.
void PageCursor::finished(const platform::FormRequest& request)
{
    if (refreshing_.lock().get() == &request) {
        refreshing_.reset();
        if (refresher_) refresher_->stopAnimating();
    }
    if (loadingMore_.lock().get() == &request) {
        loadingMore_.reset();
        if (loader_) loader_->stopAnimating();
    }
}

bool PageCursor::moreOnItsWay() const
{
    auto request = loadingMore_.lock();
    // A request that has already expired counts as not pending, so more may go ahead.
    return request && !request->failed() && !request->succeeded() && !request->cancelled();
}
