#pragma once

#include <string>

namespace platform {

// A PDF file's page tree as the file's own objects give it, read without the PDF library:
// the library follows a node listed twice as often as it is listed, so a few kilobytes whose
// nodes each list the same child twice make millions of pages. The objects are found where
// the file writes them (and in its compressed object streams), from the catalog the file's
// last trailer names; a file this reading cannot follow is not judged here. Values nested
// deeper than any real file nests them (PdfCursor::kMaxNesting) make it TooDeep.
class PdfPageTree {
public:
    enum class Shape { Tree, RepeatsNode, TooDeep, Unread };

    // Walks at most `maxNodes` nodes; a tree with more is reported as read that far.
    static Shape read(const std::string& path, int maxNodes);

private:
    static Shape walk(const std::string& path, int maxNodes);
};

}  // namespace platform
