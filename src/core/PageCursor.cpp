#include "core/PageCursor.h"

#include "platform/net/FormRequest.h"

int PageCursor::refresh()
{
    pageOffset_ = 0;
    return pageOffset_;
}

int PageCursor::more()
{
    pageOffset_ += pageSize_;
    return pageOffset_;
}

void PageCursor::asked(const std::shared_ptr<platform::FormRequest>& request) { last_ = request; }

bool PageCursor::isCurrent(const platform::FormRequest& request) const { return last_.lock().get() == &request; }

void PageCursor::failed(const platform::FormRequest& request)
{
    if (!isCurrent(request)) return;
    last_.reset();
    if (pageOffset_ >= pageSize_) pageOffset_ -= pageSize_;
}
