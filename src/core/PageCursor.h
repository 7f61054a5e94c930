#pragma once

#include <memory>
#include <optional>

namespace platform {
class FormRequest;
class LoadMoreControl;
class PullRefreshControl;
}  // namespace platform

// The paging of a list asked for page by page (`pageOffset`, `pageSize`): a pull-down starts
// over at 0, the bottom loader asks for the next page. Only the reply to the page last asked
// for is applied, and a bottom load that fails gives its page back, so that page is asked for
// again rather than skipped.
//
// Each loader's spinner runs until the reply to its own request, whatever else the screen hears
// meanwhile (a praise, a delete, a refused comment, an earlier first page), and no second bottom
// load goes out while one is on its way: a page still coming is never passed over for the one
// after it.
class PageCursor {
public:
    explicit PageCursor(int pageSize = 10);
    ~PageCursor();

    // The list's pull-down and bottom loaders, whose spinners the replies stop; either may be
    // absent.
    void setLoaders(std::shared_ptr<platform::PullRefreshControl> refresher,
                    std::shared_ptr<platform::LoadMoreControl> loader);
    platform::PullRefreshControl* refresher() const { return refresher_.get(); }
    platform::LoadMoreControl* loader() const { return loader_.get(); }

    int pageOffset() const { return pageOffset_; }
    int pageSize() const { return pageSize_; }

    // The offset to ask for now: 0 (refresh), or the next page (more); nothing, and the offset
    // unchanged, while a bottom load is still on its way.
    int refresh();
    std::optional<int> more();
    // The request that asks for the current offset.
    void asked(const std::shared_ptr<platform::FormRequest>& request);

    // Whether the reply is to the page last asked for.
    bool isCurrent(const platform::FormRequest& request) const;
    // A failed reply: a bottom load gives its page back, unless another page was asked for since.
    void failed(const platform::FormRequest& request);
    // Every reply of the list's screen once it has ended, whatever its tag: the loader whose
    // request it answers stops, and only that one.
    void finished(const platform::FormRequest& request);

private:
    enum class Ask { Refresh, More };

    bool moreOnItsWay() const;

    int pageSize_;
    int pageOffset_ = 0;
    Ask lastAsk_ = Ask::Refresh;
    std::weak_ptr<platform::FormRequest> last_;
    std::weak_ptr<platform::FormRequest> refreshing_;
    std::weak_ptr<platform::FormRequest> loadingMore_;
    std::shared_ptr<platform::PullRefreshControl> refresher_;
    std::shared_ptr<platform::LoadMoreControl> loader_;
};
