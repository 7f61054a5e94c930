/*
 * Holds a stylesheet's text for every copy of one sheet through a single shared state. A fetched
 * sheet keeps its raw bytes and content type until text() first runs, which converts them to UTF-8
 * under the mutex and drops the bytes.
 */
#include "platform/web/PageStylesheet.h"

#include "platform/web/PageCharset.h"

#include <mutex>

namespace platform {

// One per sheet; copies of a PageStylesheet all point at the same one.
struct PageStylesheet::Shared {
    std::mutex mutex;
    bool read = false;
    std::string bytes;
    std::string contentType;
    std::string text;
};

PageStylesheet::PageStylesheet(std::string utf8) : shared_(std::make_shared<Shared>())
{
    shared_->read = true;
    shared_->text = std::move(utf8);
}

PageStylesheet PageStylesheet::fetched(std::string bytes, std::string contentType)
{
    PageStylesheet sheet;
    sheet.shared_->read = false;
    sheet.shared_->bytes = std::move(bytes);
    sheet.shared_->contentType = std::move(contentType);
    return sheet;
}

const std::string& PageStylesheet::text() const
{
    std::lock_guard lock(shared_->mutex);
    // Only the first caller converts; later callers find read set and get the same string.
    if (!shared_->read) {
        shared_->text = pageTextAsUtf8(std::move(shared_->bytes), shared_->contentType);
        shared_->bytes = {};
        shared_->read = true;
    }
    // Never changed once read.
    return shared_->text;
}

}  // namespace platform
