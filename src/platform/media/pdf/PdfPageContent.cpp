#include "platform/media/pdf/PdfPageContent.h"

#include "platform/media/pdf/PdfCursor.h"
#include "platform/media/pdf/PdfObjectTable.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace platform {

namespace {

bool isRegular(char c) { return !PdfCursor::isSpace(c) && !PdfCursor::isDelimiter(c); }

size_t wordEnd(std::string_view data, size_t at)
{
    while (at < data.size() && isRegular(data[at])) ++at;
    return at;
}

// Past the string that opens at `at` ("(" with its balanced parentheses and escapes).
size_t pastString(std::string_view data, size_t at)
{
    int depth = 0;
    for (; at < data.size(); ++at) {
        if (data[at] == '\\') {
            ++at;
        } else if (data[at] == '(') {
            ++depth;
        } else if (data[at] == ')' && --depth == 0) {
            return at + 1;
        }
    }
    return data.size();
}

// Whether `word` stands at `at` as a word of its own.
bool wordAt(std::string_view data, size_t at, std::string_view word)
{
    return data.substr(at, word.size()) == word && (at == 0 || PdfCursor::isSpace(data[at - 1])) &&
           (at + word.size() >= data.size() || PdfCursor::isSpace(data[at + word.size()]));
}

// Past an inline image whose "BI" ends at `at`: its parameters up to "ID", its bytes up to "EI".
size_t pastInlineImage(std::string_view data, size_t at)
{
    size_t id = at;
    while (id < data.size() && !wordAt(data, id, "ID")) id = data.find("ID", id + 1);
    if (id >= data.size()) return data.size();
    for (size_t end = data.find("EI", id + 3); end != std::string_view::npos; end = data.find("EI", end + 1))
        if (wordAt(data, end, "EI")) return end + 2;
    return data.size();
}

}  // namespace

PdfPageContent::PdfPageContent(const std::string& path) : objects_(std::make_unique<PdfObjectTable>(path)) {}

PdfPageContent::~PdfPageContent() = default;

bool PdfPageContent::drawable(const std::string& path, int index, int maxNodes)
{
    PdfPageContent content(path);
    try {
        return content.pageDrawable(index, maxNodes);
    } catch (const PdfCursor::TooDeep&) {
        // Values nested past what this reading follows: the worker judges the page.
        return true;
    }
}

bool PdfPageContent::pageDrawable(int index, int maxNodes)
{
    auto root = objects_->root();
    if (!root) return true;
    PdfCursor catalog(objects_->object(*root));
    std::optional<long long> pages = catalog.findKey("Pages") ? catalog.reference() : std::nullopt;
    if (!pages) return true;
    // The page's resources may be its own or the nearest ancestor's.
    struct Node {
        long long number;
        std::string_view resources;
    };
    std::vector<Node> stack = {{*pages, {}}};
    std::set<long long> seen;
    int leaves = 0;
    while (!stack.empty()) {
        const Node node = stack.back();
        stack.pop_back();
        if (!seen.insert(node.number).second || static_cast<int>(seen.size()) > maxNodes) return true;
        std::string_view text = objects_->object(node.number);
        if (text.empty()) return true;
        std::string_view own = valueOf(text, "Resources");
        std::string_view resources = own.empty() ? node.resources : own;
        auto kids = objects_->kids(text);
        if (!kids) return true;
        if (kids->empty()) {
            if (leaves++ == index) return judge(text, resources);
            continue;
        }
        for (auto kid = kids->rbegin(); kid != kids->rend(); ++kid) stack.push_back({*kid, resources});
    }
    return true;
}

bool PdfPageContent::judge(std::string_view page, std::string_view resources)
{
    const std::string content = contentOf(page);
    int depth = 0;
    int deepest = contentDepth(content, resources, depth);
    // The annotations are drawn after the content, over what states it left saved.
    if (deepest <= kMaxStateDepth) deepest = std::max(deepest, depth + annotationDepth(page));
    // What the budget left unread is the worker's to judge; what was read counts.
    return deepest <= kMaxStateDepth;
}

// The page's content streams one after the other, as the renderer reads them.
std::string PdfPageContent::contentOf(std::string_view page)
{
    std::string content;
    PdfCursor list(page);
    if (!list.findKey("Contents")) return content;
    const auto append = [&](long long number) {
        if (auto data = objects_->streamData(objects_->object(number))) {
            content += *data;
            content += '\n';
        }
        overBudget_ = overBudget_ || objects_->exhausted();
    };
    if (auto number = list.reference()) {
        list = PdfCursor(objects_->object(*number));
        if (!PdfCursor(list).take("[")) {
            append(*number);
            return content;
        }
    }
    if (!list.take("[")) return content;
    while (!overBudget_ && !list.take("]")) {
        auto number = list.reference();
        if (!number) break;
        append(*number);
    }
    return content;
}

// The deepest an annotation's normal appearance (one stream, or one for each state) nests.
int PdfPageContent::annotationDepth(std::string_view page)
{
    PdfCursor list(valueOf(page, "Annots"));
    if (!list.take("[")) return 0;
    int deepest = 0;
    while (deepest <= kMaxStateDepth && !overBudget_ && !list.take("]")) {
        auto annotation = list.reference();
        if (!annotation) break;
        PdfCursor normal(valueOf(objects_->object(*annotation), "AP"));
        if (!normal.findKey("N")) continue;
        if (auto stream = normal.reference()) {
            const PdfCursor text(objects_->object(*stream));
            PdfCursor after = text;
            if (after.skipValue() && after.take("stream")) {
                deepest = std::max(deepest, streamDepth(*stream, {}));
                continue;
            }
            normal = text;
        }
        if (!normal.take("<<")) continue;
        while (!normal.take(">>") && !normal.name().empty()) {
            auto state = normal.reference();
            if (!state) break;
            deepest = std::max(deepest, streamDepth(*state, {}));
        }
    }
    return deepest;
}

// The deepest the operators of `data` nest saved states, from `depth` (where they leave it).
int PdfPageContent::contentDepth(std::string_view data, std::string_view resources, int& depth)
{
    int deepest = depth;
    const int floor = depth;
    std::string_view lastName;
    size_t at = 0;
    while (at < data.size() && deepest <= kMaxStateDepth && !overBudget_) {
        const char c = data[at];
        if (PdfCursor::isSpace(c)) {
            ++at;
            continue;
        }
        if (c == '%') {
            while (at < data.size() && data[at] != '\n' && data[at] != '\r') ++at;
            continue;
        }
        if (c == '/') {
            const size_t end = wordEnd(data, at + 1);
            lastName = data.substr(at + 1, end - at - 1);
            at = end;
            continue;
        }
        if (c == '(') {
            at = pastString(data, at);
        } else if (data.substr(at, 2) == "<<" || data.substr(at, 2) == ">>") {
            at += 2;
        } else if (c == '<') {
            const size_t end = data.find('>', at);
            at = end == std::string_view::npos ? data.size() : end + 1;
        } else if (!isRegular(c)) {
            ++at;
        } else {
            const size_t end = wordEnd(data, at);
            const std::string_view word = data.substr(at, end - at);
            at = end;
            if (word == "q") {
                deepest = std::max(deepest, ++depth);
            } else if (word == "Q") {
                // A form cannot restore what was saved before it was drawn.
                if (depth > floor) --depth;
            } else if (word == "Do") {
                deepest = std::max(deepest, depth + drawnDepth(resources, "XObject", lastName));
            } else if (word == "scn" || word == "SCN") {
                deepest = std::max(deepest, depth + drawnDepth(resources, "Pattern", lastName));
            } else if (word == "BI") {
                at = pastInlineImage(data, at);
            }
        }
        lastName = {};
    }
    return deepest;
}

// What drawing the form (or filling with the tiling pattern) named in the resources adds.
int PdfPageContent::drawnDepth(std::string_view resources, std::string_view category, std::string_view name)
{
    if (name.empty()) return 0;
    PdfCursor entry(valueOf(resources, category));
    if (!entry.findKey(name)) return 0;
    auto number = entry.reference();
    if (!number) return 0;
    PdfCursor kind(objects_->object(*number));
    if (category == "XObject") {
        if (!kind.findKey("Subtype") || kind.name() != "Form") return 0;
    } else if (!kind.findKey("PatternType") || kind.integer() != 1) {
        return 0;
    }
    return streamDepth(*number, resources);
}

// A form's drawing saves a state of its own, then nests as its operators do.
int PdfPageContent::streamDepth(long long number, std::string_view resources)
{
    if (static_cast<int>(drawing_.size()) >= kMaxFormDepth || drawing_.count(number)) return 0;
    std::string_view text = objects_->object(number);
    std::string_view own = valueOf(text, "Resources");
    if (!own.empty()) resources = own;
    const std::pair<long long, const char*> key(number, resources.data());
    if (auto known = depths_.find(key); known != depths_.end()) return known->second;
    auto data = objects_->streamData(text);
    overBudget_ = overBudget_ || objects_->exhausted();
    if (!data) return 0;
    drawing_.insert(number);
    int depth = 0;
    const int deepest = 1 + contentDepth(*data, resources, depth);
    drawing_.erase(number);
    depths_.emplace(key, deepest);
    return deepest;
}

// The value of the dictionary's key, followed when it is a reference (empty when there is none).
std::string_view PdfPageContent::valueOf(std::string_view dictionary, std::string_view key)
{
    PdfCursor cursor(dictionary);
    if (!cursor.findKey(key)) return {};
    if (auto number = cursor.reference()) return objects_->object(*number);
    cursor.skipSpace();
    return dictionary.substr(cursor.at());
}

}  // namespace platform
