#pragma once

#include <memory>

namespace platform {
class FormRequest;
}

// The paging of a list asked for page by page (`pageOffset`, `pageSize`): a pull-down starts
// over at 0, the bottom loader asks for the next page. Only the reply to the page last asked
// for is applied, and a bottom load that fails gives its page back, so that page is asked for
// again rather than skipped.
class PageCursor {
public:
    explicit PageCursor(int pageSize = 10) : pageSize_(pageSize) {}

    int pageOffset() const { return pageOffset_; }
    int pageSize() const { return pageSize_; }

    // The offset to ask for now: 0 (refresh) or the next page (more).
    int refresh();
    int more();
    // The request that asks for the current offset.
    void asked(const std::shared_ptr<platform::FormRequest>& request);

    // Whether the reply is to the page last asked for.
    bool isCurrent(const platform::FormRequest& request) const;
    // A failed reply: a bottom load gives its page back, unless another page was asked for since.
    void failed(const platform::FormRequest& request);

private:
    int pageSize_;
    int pageOffset_ = 0;
    std::weak_ptr<platform::FormRequest> last_;
};
