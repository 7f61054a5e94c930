/*
 * Walks the page tree depth-first from the catalog's Pages reference, using an explicit stack and
 * a set of node numbers already visited. It reports Unread when any object cannot be found or
 * read, RepeatsNode when a node is reached twice, and Tree otherwise.
 */
#include "platform/media/pdf/PdfPageTree.h"

#include "platform/media/pdf/PdfCursor.h"
#include "platform/media/pdf/PdfObjectTable.h"

#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace platform {

PdfPageTree::Shape PdfPageTree::read(const std::string& path, int maxNodes)
{
    // A TooDeep thrown while the cursor reads any value in the walk becomes the TooDeep shape.
    try {
        return walk(path, maxNodes);
    } catch (const PdfCursor::TooDeep&) {
        return Shape::TooDeep;
    }
}

PdfPageTree::Shape PdfPageTree::walk(const std::string& path, int maxNodes)
{
    PdfObjectTable objects(path);
    if (objects.file().empty()) return Shape::Unread;
    auto root = objects.root();
    if (!root) return Shape::Unread;
    PdfCursor catalog(objects.object(*root));
    std::optional<long long> pages = catalog.findKey("Pages") ? catalog.reference() : std::nullopt;
    if (!pages) return Shape::Unread;

    std::set<long long> seen;
    std::vector<long long> stack = {*pages};
    while (!stack.empty()) {
        const long long number = stack.back();
        stack.pop_back();
        // A node reached twice, whether listed twice by one parent or through a cycle, is caught
        // here, before the node budget is checked.
        if (!seen.insert(number).second) return Shape::RepeatsNode;
        // With maxNodes 2, reaching a third distinct node stops the walk and reports Tree.
        if (static_cast<int>(seen.size()) > maxNodes) return Shape::Tree;
        std::string_view node = objects.object(number);
        if (node.empty()) return Shape::Unread;
        auto kids = objects.kids(node);
        if (!kids) return Shape::Unread;
        // Kids are pushed in reverse, so the first kid is popped next and the walk visits pages in
        // order.
        stack.insert(stack.end(), kids->rbegin(), kids->rend());
    }
    return Shape::Tree;
}

}  // namespace platform
