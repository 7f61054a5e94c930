#include "platform/web/HtmlBounds.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The page's start, up to kMostBytes and kMostElements start tags: the parser's own cost grows
// with the square of the nesting, so it sees no more tags than the engine may get.
std::string_view withinInputLimits(std::string_view html)
{
    html = html.substr(0, std::min(html.size(), HtmlBounds::kMostBytes));
    size_t tags = 0;
    for (size_t at = html.find('<'); at != std::string_view::npos && at + 1 < html.size(); at = html.find('<', at + 1)) {
        const char next = html[at + 1];
        const bool startTag = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
        if (startTag && ++tags > HtmlBounds::kMostElements) return html.substr(0, at);
    }
    return html;
}

}  // namespace

// Named, not anonymous: HtmlBounds::Checked::Parse, declared in the header, holds it.
namespace parser_memory {

// The parser's memory, in blocks of its own: a parse that needs more than kMostParserBytes (a
// few kilobytes can make it clone formatting elements without end) is abandoned where it
// stands, and every block goes with the arena.
class ParserArena {
public:
    ParserArena()
    {
        options_ = kGumboDefaultOptions;
        options_.allocator = &allocate;
        options_.deallocator = &release;
        options_.userdata = this;
        options_.max_errors = 0;   // the parse errors are of no use here
    }
    ~ParserArena()
    {
        while (head_) {
            Block* next = head_->next;
            std::free(head_);
            head_ = next;
        }
    }
    ParserArena(const ParserArena&) = delete;
    ParserArena& operator=(const ParserArena&) = delete;

    // The parse, or null when it needed too much memory.
    GumboOutput* parse(std::string_view html)
    {
        // Only the parser's own (C) frames lie between here and the jump back.
        if (setjmp(escape_) != 0) return nullptr;
        return gumbo_parse_with_options(&options_, html.data(), html.size());
    }

private:
    struct alignas(alignof(std::max_align_t)) Block {
        Block* previous;
        Block* next;
        size_t size;
    };

    static void* allocate(void* userdata, size_t size)
    {
        auto* arena = static_cast<ParserArena*>(userdata);
        if (size > HtmlBounds::kMostParserBytes - arena->used_) std::longjmp(arena->escape_, 1);
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
        if (!block) std::longjmp(arena->escape_, 1);
        *block = Block{nullptr, arena->head_, size};
        if (arena->head_) arena->head_->previous = block;
        arena->head_ = block;
        arena->used_ += size;
        return block + 1;
    }

    static void release(void* userdata, void* pointer)
    {
        if (!pointer) return;
        auto* arena = static_cast<ParserArena*>(userdata);
        Block* block = static_cast<Block*>(pointer) - 1;
        if (block->previous) block->previous->next = block->next;
        else arena->head_ = block->next;
        if (block->next) block->next->previous = block->previous;
        arena->used_ -= block->size;
        std::free(block);
    }

    GumboOptions options_;
    std::jmp_buf escape_;
    Block* head_ = nullptr;
    size_t used_ = 0;
};

}  // namespace parser_memory

namespace {

bool isHtml(const GumboNode* node, GumboTag tag)
{
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag &&
           node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

bool isHtmlOneOf(const GumboNode* node, std::initializer_list<GumboTag> tags)
{
    return std::any_of(tags.begin(), tags.end(), [&](GumboTag tag) { return isHtml(node, tag); });
}

const GumboVector& childrenOf(const GumboNode* node)
{
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

const char* attributeOf(const GumboNode* node, const char* name)
{
    const GumboAttribute* attribute = gumbo_get_attribute(&node->v.element.attributes, name);
    return attribute ? attribute->value : nullptr;
}

// A span attribute as the engine reads it (a leading number; anything else is 1), within
// [1, most].
int spanOf(const GumboNode* cell, const char* name, long most)
{
    const char* value = attributeOf(cell, name);
    const long span = value ? std::strtol(value, nullptr, 10) : 1;
    return static_cast<int>(std::clamp(span, 1L, std::max(1L, most)));
}

// The rows of a table and the cells of each, as the engine builds its grid of them.
struct TableRows {
    std::vector<const GumboNode*> rows;
    std::vector<std::vector<const GumboNode*>> cells;
};

TableRows rowsOf(const GumboNode* table)
{
    TableRows found;
    auto addRow = [&](const GumboNode* row) {
        found.rows.push_back(row);
        auto& cells = found.cells.emplace_back();
        const GumboVector& children = row->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* cell = static_cast<const GumboNode*>(children.data[i]);
            if (isHtmlOneOf(cell, {GUMBO_TAG_TD, GUMBO_TAG_TH})) cells.push_back(cell);
        }
    };
    const GumboVector& children = table->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (isHtml(child, GUMBO_TAG_TR)) addRow(child);
        if (!isHtmlOneOf(child, {GUMBO_TAG_THEAD, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT})) continue;
        const GumboVector& rows = child->v.element.children;
        for (unsigned k = 0; k < rows.length; ++k)
            if (isHtml(static_cast<const GumboNode*>(rows.data[k]), GUMBO_TAG_TR))
                addRow(static_cast<const GumboNode*>(rows.data[k]));
    }
    return found;
}

struct Spans {
    int colspan = 1, rowspan = 1;
};

// The columns of the engine's grid for the table (each row as wide as the widest), or nothing
// once rows × columns pass the limit. A cell takes the next column no cell above spans into.
std::optional<size_t> gridColumns(const TableRows& table, const std::unordered_map<const GumboNode*, Spans>& spans)
{
    const size_t rows = table.rows.size();
    std::vector<size_t> spannedUntil;   // by column: the first row a rowspan above leaves free
    size_t widest = 0;
    for (size_t r = 0; r < rows; ++r) {
        size_t column = 0;
        for (const GumboNode* cell : table.cells[r]) {
            while (column < spannedUntil.size() && spannedUntil[column] > r) ++column;
            const auto span = spans.find(cell);
            const Spans s = span == spans.end() ? Spans{} : span->second;
            if (s.rowspan > 1) {
                if (spannedUntil.size() <= column) spannedUntil.resize(column + 1, 0);
                spannedUntil[column] = std::max(spannedUntil[column], r + size_t(s.rowspan));
            }
            column += size_t(s.colspan);
            if (column > HtmlBounds::kMostTableCells / std::max<size_t>(rows, 1)) return std::nullopt;
        }
        widest = std::max(widest, column);
    }
    return widest;
}

// The start of a sheet's text up to where a limit cuts it; its rules take from `styleRoom`.
std::string_view withinSheetLimits(std::string_view css, HtmlBounds::StyleRoom& styleRoom);

// Writes a parsed page back as HTML within the limits; or, checking, finds whether the page is
// within them as it came: whether writing it would change more than its spelling, and whether the
// scripts and comments it would leave out fit in the text's room (the engine keeps them, unshown).
class BoundedWriter {
public:
    enum class Mode { Write, Check };
    BoundedWriter(Mode mode, HtmlBounds::StyleRoom styleRoom) : styleRoom_(styleRoom), writing_(mode == Mode::Write) {}

    std::string write(const GumboOutput& output)
    {
        walk(output);
        return std::move(out_);
    }

    bool withinLimits(const GumboOutput& output)
    {
        walk(output);
        return !changed_;
    }

private:
    void walk(const GumboOutput& output)
    {
        writeDoctype(output.document->v.document);
        frames_.push_back(Frame{output.document, 0, {}});
        while (!frames_.empty()) {
            Frame& top = frames_.back();
            const GumboVector& children = childrenOf(top.node);
            if (cut_ || top.next >= children.length) {
                close(top);
                frames_.pop_back();
                continue;
            }
            visit(static_cast<const GumboNode*>(children.data[top.next++]));
        }
    }

    enum class TableKind { None, Table, Flattened };
    struct Frame {
        const GumboNode* node = nullptr;
        unsigned next = 0;
        std::string closing;   // the end tag to write, or none
        bool nests = false;    // counts toward the depth
        TableKind table = TableKind::None;
    };

    void writeDoctype(const GumboDocument& document)
    {
        if (!writing_) return;
        // The same mode as the page's own doctype: the engine's parser builds tables and
        // paragraphs by it.
        if (document.doc_type_quirks_mode == GUMBO_DOCTYPE_NO_QUIRKS)
            out_ += "<!DOCTYPE html>";
        else if (document.doc_type_quirks_mode == GUMBO_DOCTYPE_LIMITED_QUIRKS)
            out_ += "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">";
    }

    void visit(const GumboNode* node)
    {
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            text(node->v.text.text);
            return;
        case GUMBO_NODE_ELEMENT:
            element(node);
            return;
        case GUMBO_NODE_COMMENT:
            leftOut(node->v.text.text);
            return;
        default:   // templates
            change();
            return;
        }
    }

    void element(const GumboNode* node)
    {
        if (isHtml(node, GUMBO_TAG_SCRIPT)) return script(node);
        if (dropped_.count(node)) return change();
        if (++elements_ > HtmlBounds::kMostElements) {
            cut_ = true;
            return change();
        }
        const bool flattened = inFlattenedTable(node);
        if (flattened || isHtml(node, GUMBO_TAG_PLAINTEXT)) change();
        if (flattened && isHtmlOneOf(node, {GUMBO_TAG_COL, GUMBO_TAG_COLGROUP})) return;
        std::string name = flattened ? "div" : isHtml(node, GUMBO_TAG_PLAINTEXT) ? "pre" : nameOf(node);
        if (name.empty()) {
            // A tag the engine could not name: what it holds stays, in its place.
            change();
            frames_.push_back(Frame{node, 0, {}});
            return;
        }
        startTag(node, name, !flattened);
        if (isVoid(node)) return;
        if (isRawText(node)) {
            for (unsigned i = 0; i < node->v.element.children.length; ++i)
                raw(static_cast<const GumboNode*>(node->v.element.children.data[i]), isHtml(node, GUMBO_TAG_STYLE));
            endTag(name);
            return;
        }
        if (node->v.element.tag == GUMBO_TAG_STYLE) return foreignStyle(node, name);
        if (depth_ >= HtmlBounds::kMostDepth) {
            // Lifted: it stays, empty, and what it held follows it at this level.
            change();
            endTag(name);
            frames_.push_back(Frame{node, 0, {}});
            return;
        }
        keepLeadingNewline(node);
        Frame frame{node, 0, std::move(name), true};
        if (isHtml(node, GUMBO_TAG_TABLE)) {
            frame.table = flattened ? TableKind::Flattened : TableKind::Table;
            openTables_.push_back(frame.table);
        }
        if (frame.table == TableKind::Table) {
            plan(node);
            ++tables_;
        }
        ++depth_;
        frames_.push_back(std::move(frame));
    }

    // Left out when written; checking, its text counts toward the text's room.
    void script(const GumboNode* node)
    {
        if (writing_) return;
        if (++elements_ > HtmlBounds::kMostElements) return change();
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE) leftOut(child->v.text.text);
        }
    }

    void leftOut(std::string_view piece)
    {
        if (writing_) return;
        if (piece.size() > HtmlBounds::kMostTextBytes - textBytes_) return change();
        textBytes_ += piece.size();
    }

    // Writing the page changes it: checking stops here.
    void change()
    {
        changed_ = true;
        if (!writing_) cut_ = true;
    }

    void close(const Frame& frame)
    {
        if (!frame.closing.empty()) endTag(frame.closing);
        if (frame.nests) --depth_;
        if (frame.table == TableKind::Table) --tables_;
        if (frame.table != TableKind::None) openTables_.pop_back();
    }

    // A table nested past the limit becomes plain blocks, and so do its parts: the engine lays
    // a table out again for each table around it.
    bool inFlattenedTable(const GumboNode* node) const
    {
        if (isHtml(node, GUMBO_TAG_TABLE)) return tables_ >= HtmlBounds::kMostTableDepth;
        const bool part = isHtmlOneOf(node, {GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP, GUMBO_TAG_COL, GUMBO_TAG_THEAD,
                                             GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH});
        return part && !openTables_.empty() && openTables_.back() == TableKind::Flattened;
    }

    // The table's spans within the row count and its grid within kMostTableCells: failing
    // that, without spans; failing that, without the rows past it.
    void plan(const GumboNode* table)
    {
        const TableRows found = rowsOf(table);
        const size_t rows = found.rows.size();
        std::unordered_map<const GumboNode*, Spans> spans;
        for (size_t r = 0; r < rows; ++r)
            for (const GumboNode* cell : found.cells[r]) {
                const Spans s{spanOf(cell, "colspan", HtmlBounds::kMostColspan),
                              spanOf(cell, "rowspan", static_cast<long>(rows - r))};
                if (s.colspan > 1 || s.rowspan > 1) spans.emplace(cell, s);
            }
        if (gridColumns(found, spans)) {
            spans_.insert(spans.begin(), spans.end());
            return;
        }
        size_t widest = 1;
        for (const auto& cells : found.cells) widest = std::max(widest, cells.size());
        const size_t kept = std::max<size_t>(1, HtmlBounds::kMostTableCells / widest);
        for (size_t r = kept; r < rows; ++r) dropped_.insert(found.rows[r]);
    }

    void startTag(const GumboNode* node, const std::string& name, bool withAttributes)
    {
        if (!writing_) return checkAttributes(node);
        out_ += '<';
        out_ += name;
        const GumboVector& attributes = node->v.element.attributes;
        for (unsigned i = 0; withAttributes && i < attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
            const std::string_view key = attribute->name;
            // Spans count only on a table's cells, as planned.
            if (key == "colspan" || key == "rowspan" || !isSafeName(key)) continue;
            attributeText(key, attribute->value);
        }
        if (auto planned = spans_.find(node); withAttributes && planned != spans_.end()) {
            if (planned->second.colspan > 1) attributeText("colspan", std::to_string(planned->second.colspan));
            if (planned->second.rowspan > 1) attributeText("rowspan", std::to_string(planned->second.rowspan));
        }
        out_ += '>';
    }

    // Whether the attributes would be written as they came: spans as planned (1 where none is),
    // names fit to write.
    void checkAttributes(const GumboNode* node)
    {
        const auto planned = spans_.find(node);
        const Spans spans = planned == spans_.end() ? Spans{} : planned->second;
        const GumboVector& attributes = node->v.element.attributes;
        for (unsigned i = 0; i < attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
            const std::string_view key = attribute->name;
            const long value = std::strtol(attribute->value, nullptr, 10);
            if (!isSafeName(key) || (key == "colspan" && value != spans.colspan) ||
                (key == "rowspan" && value != spans.rowspan))
                return change();
        }
    }

    void endTag(const std::string& name)
    {
        if (!writing_) return;
        out_ += "</";
        out_ += name;
        out_ += '>';
    }

    void attributeText(std::string_view key, std::string_view value)
    {
        out_ += ' ';
        out_ += key;
        out_ += "=\"";
        for (char c : value) {
            if (c == '&') out_ += "&amp;";
            else if (c == '"') out_ += "&quot;";
            else if (c != '\0') out_ += c;
        }
        out_ += '"';
    }

    // The parser drops a newline right after these start tags.
    void keepLeadingNewline(const GumboNode* node)
    {
        if (!writing_) return;
        if (!isHtmlOneOf(node, {GUMBO_TAG_PRE, GUMBO_TAG_LISTING, GUMBO_TAG_TEXTAREA, GUMBO_TAG_PLAINTEXT})) return;
        const GumboVector& children = node->v.element.children;
        if (children.length == 0) return;
        const auto* first = static_cast<const GumboNode*>(children.data[0]);
        if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) && first->v.text.text[0] == '\n')
            out_ += '\n';
    }

    void text(std::string_view piece)
    {
        const size_t room = HtmlBounds::kMostTextBytes - textBytes_;
        if (piece.size() > room) {
            // Cut where a character starts.
            size_t end = room;
            while (end > 0 && (static_cast<unsigned char>(piece[end]) & 0xC0) == 0x80) --end;
            piece = piece.substr(0, end);
            cut_ = true;
            change();
        }
        textBytes_ += piece.size();
        if (writing_) escaped(piece);
    }

    void escaped(std::string_view piece)
    {
        for (char c : piece) {
            if (c == '&') out_ += "&amp;";
            else if (c == '<') out_ += "&lt;";
            else if (c == '>') out_ += "&gt;";
            else if (c != '\0') out_ += c;
        }
    }

    // A raw text (the parser reads it raw again) within the limits; a style's as read.
    void raw(const GumboNode* node, bool style)
    {
        if (node->type != GUMBO_NODE_TEXT && node->type != GUMBO_NODE_WHITESPACE) return;
        const std::string_view text = node->v.text.text;
        if (!style) {
            const std::string_view kept = withinSheetLimits(text, styleRoom_);
            if (kept.size() < text.size()) change();
            if (writing_) out_ += kept;
            return;
        }
        std::string kept = HtmlBounds::stylesheet(text, styleRoom_);
        // Taking a comment out may have made an end tag of what was none ("<" /**/ "/style").
        for (size_t at = kept.find("</"); at != std::string::npos; at = kept.find("</", at + 1))
            if (startsWithNoCase(std::string_view(kept).substr(at + 2), "style")) {
                kept.resize(at);
                break;
            }
        if (kept != text) change();
        if (writing_) out_ += kept;
    }

    // A style within an SVG or MathML element: the engine takes the text it holds for a sheet all
    // the same. Its text alone is kept, as read.
    void foreignStyle(const GumboNode* node, const std::string& name)
    {
        const GumboVector& children = node->v.element.children;
        std::string text;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
                text += child->v.text.text;
        }
        const std::string kept = HtmlBounds::stylesheet(text, styleRoom_);
        const bool oneText = children.length == 1 &&
                             static_cast<const GumboNode*>(children.data[0])->type != GUMBO_NODE_CDATA;
        if (kept != text || (children.length > 0 && !oneText)) change();
        if (writing_) escaped(kept);
        endTag(name);
    }

    static bool startsWithNoCase(std::string_view text, std::string_view lowerCase)
    {
        if (text.size() < lowerCase.size()) return false;
        for (size_t i = 0; i < lowerCase.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != lowerCase[i]) return false;
        return true;
    }

    static bool isVoid(const GumboNode* node)
    {
        return isHtmlOneOf(node, {GUMBO_TAG_AREA, GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR,
                                  GUMBO_TAG_COL, GUMBO_TAG_EMBED, GUMBO_TAG_FRAME, GUMBO_TAG_HR, GUMBO_TAG_IMAGE,
                                  GUMBO_TAG_IMG, GUMBO_TAG_INPUT, GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK, GUMBO_TAG_META,
                                  GUMBO_TAG_PARAM, GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK, GUMBO_TAG_WBR});
    }

    static bool isRawText(const GumboNode* node)
    {
        return isHtmlOneOf(node, {GUMBO_TAG_STYLE, GUMBO_TAG_XMP, GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED,
                                  GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT});
    }

    static bool isSafeName(std::string_view name)
    {
        return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                   c == ':' || c == '.';
        });
    }

    // The element's tag name in lower case, or empty when it has none fit to write.
    static std::string nameOf(const GumboNode* node)
    {
        const GumboElement& element = node->v.element;
        std::string name;
        if (element.tag != GUMBO_TAG_UNKNOWN) {
            name = gumbo_normalized_tagname(element.tag);
        } else if (element.original_tag.data && element.original_tag.length) {
            GumboStringPiece piece = element.original_tag;
            gumbo_tag_from_original_text(&piece);
            name.assign(piece.data, piece.length);
        }
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        const bool letterFirst = !name.empty() && name[0] >= 'a' && name[0] <= 'z';
        return letterFirst && isSafeName(name) ? name : std::string();
    }

    std::string out_;
    std::vector<Frame> frames_;
    std::vector<TableKind> openTables_;
    std::unordered_map<const GumboNode*, Spans> spans_;
    std::unordered_set<const GumboNode*> dropped_;
    int depth_ = 0;
    int tables_ = 0;
    size_t elements_ = 0;
    size_t textBytes_ = 0;
    HtmlBounds::StyleRoom styleRoom_;   // for the rules of the page's style blocks
    bool cut_ = false;
    const bool writing_;
    bool changed_ = false;
};

}  // namespace

namespace {

bool atRuleStarts(std::string_view css, size_t from)
{
    const size_t first = css.find_first_not_of(" \t\r\n", from);
    return first != std::string_view::npos && css[first] == '@';
}

// a × b, or `cap` when more.
size_t timesWithin(size_t a, size_t b, size_t cap)
{
    return b != 0 && a > cap / b ? cap : std::min(a * b, cap);
}

// The tries past the first the engine may make matching a selector of `descendant` descendant
// and `sibling` general-sibling steps against one element of a page of `shape`: the choices of
// up to that many of its ancestors (each step goes higher), times the choices of an earlier
// sibling (or none) at each sibling step; at most past the whole room for style work.
size_t triesOf(int descendant, int sibling, const HtmlBounds::StyleRoom& shape)
{
    constexpr size_t cap = HtmlBounds::kMostStyleWork + 1;
    size_t ancestors = 1, choices = 1;   // the choices of up to j ancestors, of exactly j
    for (int j = 1; j <= descendant; ++j) {
        choices = timesWithin(choices, shape.depth + 1 > size_t(j) ? shape.depth + 1 - size_t(j) : 0, cap) / size_t(j);
        ancestors = std::min(ancestors + choices, cap);
    }
    size_t tries = ancestors;
    for (int j = 0; j < sibling; ++j) tries = timesWithin(tries, shape.siblings + 1, cap);
    return tries - 1;
}

// The selectors of a rule's prelude (a list) as the engine matches them: how many there are,
// the most steps one has that the engine backtracks over (descendant and general sibling), and
// the tries they may take on one element of a page of its shape.
struct SelectorCost {
    size_t selectors = 0;
    int mostBacktrackingSteps = 0;
    size_t tries = 0;
};

SelectorCost selectorCost(std::string_view prelude, const HtmlBounds::StyleRoom& shape)
{
    SelectorCost cost;
    int descendant = 0, sibling = 0, nesting = 0;
    char quote = 0;
    bool inCompound = false, spaceAfterCompound = false;
    auto endSelector = [&] {
        if (inCompound || descendant + sibling > 0) ++cost.selectors;
        cost.mostBacktrackingSteps = std::max(cost.mostBacktrackingSteps, descendant + sibling);
        if (cost.mostBacktrackingSteps <= HtmlBounds::kMostBacktrackingSteps)
            cost.tries = std::min(cost.tries + triesOf(descendant, sibling, shape), HtmlBounds::kMostStyleWork + 1);
        descendant = sibling = 0;
        inCompound = spaceAfterCompound = false;
    };
    for (size_t at = 0; at < prelude.size(); ++at) {
        const char c = prelude[at];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (nesting > 0) {
            if (c == '(' || c == '[') ++nesting;
            else if (c == ')' || c == ']') --nesting;
            continue;
        }
        switch (c) {
        case '"':
        case '\'':
            quote = c;
            break;
        case ',':
            endSelector();
            continue;
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case '\f':
            if (inCompound) spaceAfterCompound = true;
            inCompound = false;
            continue;
        case '>':
        case '+':
            spaceAfterCompound = false;
            continue;
        case '~':
            ++sibling;
            spaceAfterCompound = false;
            continue;
        case '(':
        case '[':
            ++nesting;
            break;
        default:
            break;
        }
        // A compound goes on, or starts: after a space alone, that space was a descendant step.
        if (spaceAfterCompound) ++descendant;
        spaceAfterCompound = false;
        inCompound = true;
    }
    endSelector();
    return cost;
}

}  // namespace

std::string HtmlBounds::stylesheet(std::string_view css)
{
    StyleRoom unbounded{SIZE_MAX, 0, 0};
    return stylesheet(css, unbounded);
}

std::string HtmlBounds::readSheet(std::string_view css)
{
    std::string read;
    read.reserve(css.size());
    char quote = 0;
    size_t stringStart = 0;   // where the string read now starts in `read`
    // Adds a character; false where the sheet ends before it.
    auto add = [&read](char c) {
        if (c == '\0') {
            read += "\xEF\xBF\xBD";
            return true;
        }
        if (c == '*' && !read.empty() && read.back() == '/') {
            read.pop_back();
            return false;
        }
        read += c;
        return true;
    };
    size_t at = 0;
    for (; at < css.size(); ++at) {
        const char c = css[at];
        // An escape: the backslash and what it escapes (not a line break, outside a string).
        if (c == '\\' && at + 1 < css.size() && (quote || (css[at + 1] != '\n' && css[at + 1] != '\r' && css[at + 1] != '\f'))) {
            if (!add(c) || !add(css[++at])) break;
            continue;
        }
        if (quote) {
            // A line break ends a string as well (a bad one).
            if (c == quote || c == '\n' || c == '\r' || c == '\f') quote = 0;
            if (!add(c)) break;
            continue;
        }
        if (c == '/' && at + 1 < css.size() && css[at + 1] == '*') {
            const size_t end = css.find("*/", at + 2);
            if (end == std::string_view::npos) break;
            at = end + 1;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            stringStart = read.size();
        }
        if (!add(c)) break;
    }
    if (quote) read.resize(stringStart);
    return read;
}

namespace {

// The elements a page's tags make: its start tags and the three the parser adds.
size_t elementsByTags(std::string_view html)
{
    size_t elements = 3;
    for (size_t at = html.find('<'); at != std::string_view::npos && at + 1 < html.size(); at = html.find('<', at + 1)) {
        const char next = html[at + 1];
        if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) ++elements;
    }
    return elements;
}

// The elements of a parse: more than the tags when the parser made some of its own (an end tag
// with no start, formatting elements cloned into later blocks).
size_t elementsOf(const GumboOutput& output)
{
    size_t elements = 0;
    std::vector<const GumboNode*> pending{output.document};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_DOCUMENT && node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        if (node->type != GUMBO_NODE_DOCUMENT) ++elements;
        const GumboVector& children = childrenOf(node);
        for (unsigned i = 0; i < children.length; ++i) pending.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
    return elements;
}

bool isElement(const GumboNode* node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// The shape of a parse as the engine's selectors see it: the most ancestors an element has, and
// the most children one has (the engine makes an element of each word and space of text, so a
// byte of text counts as one).
HtmlBounds::StyleRoom shapeOf(const GumboOutput& output)
{
    HtmlBounds::StyleRoom shape;
    std::vector<std::pair<const GumboNode*, size_t>> pending{{output.root, 0}};
    while (!pending.empty()) {
        const auto [node, ancestors] = pending.back();
        pending.pop_back();
        shape.depth = std::max(shape.depth, ancestors);
        const GumboVector& children = childrenOf(node);
        size_t siblings = 0;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (isElement(child)) {
                ++siblings;
                pending.emplace_back(child, ancestors + 1);
            } else if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE) {
                siblings += std::strlen(child->v.text.text);
            }
        }
        shape.siblings = std::max(shape.siblings, siblings);
    }
    return shape;
}

}  // namespace

HtmlBounds::StyleRoom HtmlBounds::styleRoom(std::string_view html)
{
    // Without a parse, the deepest and widest shape a page within the limits may have.
    return StyleRoom{kMostStyleWork / elementsByTags(html), size_t(kMostDepth) + 3, kMostElements + kMostTextBytes};
}

namespace {

// The bytes of the declarations of the rule whose block opens at `open`: the engine keeps them
// as text with each selector, and parses them again for every element the selector matches.
size_t declarationBytes(std::string_view css, size_t open)
{
    const size_t close = css.find('}', open + 1);
    return (close == std::string_view::npos ? css.size() : close) - open - 1;
}

// Each rule of the sheet in turn, up to where a limit other than the room for style work cuts
// it: `rule` gets the style work (per element) of each, and says whether the sheet goes on. The
// part of the sheet kept.
template <typename Rule>
std::string_view eachRule(std::string_view css, const HtmlBounds::StyleRoom& shape, Rule rule)
{
    css = css.substr(0, std::min(css.size(), HtmlBounds::kMostBytes));
    int depth = 0;
    size_t preludeStart = 0;   // where the text before the next block began, as the engine reads it
    for (size_t at = 0; at < css.size(); ++at) {
        switch (css[at]) {
        case '{':
            if (at - preludeStart > HtmlBounds::kMostSelectorBytes) return css.substr(0, preludeStart);
            if (!atRuleStarts(css, preludeStart)) {
                const SelectorCost cost = selectorCost(css.substr(preludeStart, at - preludeStart), shape);
                if (cost.mostBacktrackingSteps > HtmlBounds::kMostBacktrackingSteps) return css.substr(0, preludeStart);
                const size_t work =
                    cost.selectors * (HtmlBounds::kSelectorWork + declarationBytes(css, at)) + cost.tries;
                if (!rule(work)) return css.substr(0, preludeStart);
            }
            if (++depth > HtmlBounds::kMostStyleNesting) return css.substr(0, at);
            preludeStart = at + 1;
            break;
        case '}':
            if (depth == 0) return css.substr(0, at);
            --depth;
            preludeStart = at + 1;
            break;
        case ';':
            // Only an at-rule ends there; before a rule's selector it is part of the selector.
            if (atRuleStarts(css, preludeStart)) preludeStart = at + 1;
            break;
        default: break;
        }
    }
    return css;
}

std::string_view withinSheetLimits(std::string_view css, HtmlBounds::StyleRoom& styleRoom)
{
    return eachRule(css, styleRoom, [&](size_t work) {
        if (work > styleRoom.work) return false;
        styleRoom.work -= work;
        return true;
    });
}

}  // namespace

std::string HtmlBounds::stylesheet(std::string_view css, StyleRoom& styleRoom)
{
    return std::string(withinSheetLimits(readSheet(css.substr(0, std::min(css.size(), kMostBytes))), styleRoom));
}

size_t HtmlBounds::styleWork(std::string_view css, const StyleRoom& shape)
{
    size_t total = 0;
    eachRule(readSheet(css.substr(0, std::min(css.size(), kMostBytes))), shape, [&](size_t work) {
        total += work;
        return true;
    });
    return total;
}

struct HtmlBounds::Checked::Parse {
    parser_memory::ParserArena arena;
    const GumboOutput* output = nullptr;
    bool asItCame = false;
};

HtmlBounds::Checked::Checked(std::string_view html) : parse_(std::make_unique<Parse>()), html_(html)
{
    const std::string_view input = withinInputLimits(html);
    parse_->output = parse_->arena.parse(input);
    if (!parse_->output) return;
    // The engine reads the page up to its first NUL.
    const bool whole = input.size() == html.size() && html.find('\0') == std::string_view::npos;
    // The parse may hold more elements than the page's tags make.
    styleRoom_ = shapeOf(*parse_->output);
    styleRoom_.work = kMostStyleWork / std::max(elementsByTags(input), elementsOf(*parse_->output));
    parse_->asItCame = whole && BoundedWriter(BoundedWriter::Mode::Check, styleRoom_).withinLimits(*parse_->output);
    if (!parse_->asItCame) written_ = BoundedWriter(BoundedWriter::Mode::Write, styleRoom_).write(*parse_->output);
}

HtmlBounds::Checked::~Checked() = default;

bool HtmlBounds::Checked::readable() const { return parse_->output != nullptr; }

bool HtmlBounds::Checked::asItCame() const { return parse_->asItCame; }

std::string_view HtmlBounds::Checked::html() const
{
    if (written_) return *written_;
    return readable() ? html_ : std::string_view();
}

HtmlBounds::StyleRoom HtmlBounds::Checked::styleRoom() const { return styleRoom_; }

const GumboInternalOutput* HtmlBounds::Checked::parse() const { return asItCame() ? parse_->output : nullptr; }

std::optional<std::string> HtmlBounds::bound(std::string_view html)
{
    const Checked checked(html);
    if (!checked.readable()) return std::nullopt;
    return std::string(checked.html());
}

}  // namespace platform
