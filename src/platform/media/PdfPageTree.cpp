/*
 * Works out the shape of a PDF's page tree by reading the raw bytes itself. The file is mapped,
 * and every "num gen obj" in it is indexed by object number. The catalog is found through the last
 * /Root reference, and from it the /Pages and /Kids chain is walked depth first. ObjectTable
 * resolves a number to an object written in the file; only on its first miss does it unpack the
 * object streams into owned buffers, within one inflate budget for the whole file. Cursor supplies
 * the few token readings each step needs, and any step it cannot read makes the walk report
 * Unread.
 */
#include "platform/media/PdfPageTree.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// What the object streams may inflate to in all; a file that needs more is not judged.
constexpr size_t kMaxInflatedBytes = 64 << 20;

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
// strchr also matches the string's terminating zero, so '\0' must be excluded here; it counts as
// space instead.
bool isDelimiter(char c) { return std::strchr("()<>[]{}/%", c) != nullptr && c != '\0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A read position in a PDF object's text, with the few readings the page tree needs.
class Cursor {
public:
    Cursor(std::string_view text, size_t at = 0) : text_(text), at_(at) {}

    bool take(std::string_view token)
    {
        skipSpace();
        if (text_.substr(at_, token.size()) != token) return false;
        at_ += token.size();
        return true;
    }
    std::optional<long long> integer()
    {
        skipSpace();
        size_t end = at_;
        while (end < text_.size() && isDigit(text_[end]) && end - at_ < 12) ++end;
        // The end of the text counts as a boundary, so "7" at the very end reads as 7.
        if (end == at_ || (end < text_.size() && !isSpace(text_[end]) && !isDelimiter(text_[end]))) return std::nullopt;
        long long value = 0;
        for (size_t i = at_; i < end; ++i) value = value * 10 + (text_[i] - '0');
        at_ = end;
        return value;
    }
    // "num gen R": the object number.
    std::optional<long long> reference()
    {
        // On any failure the position goes back to where it was, so the caller can try another
        // reading: "12 0 obj" fails and leaves the cursor at "12".
        const size_t start = at_;
        auto number = integer();
        if (number && integer() && take("R")) return number;
        at_ = start;
        return std::nullopt;
    }
    std::string_view name()
    {
        skipSpace();
        // A bare "/" also gives an empty name, which findKey treats as the end of the dictionary;
        // "#xx" escapes are not decoded.
        if (at_ >= text_.size() || text_[at_] != '/') return {};
        size_t end = at_ + 1;
        while (end < text_.size() && !isSpace(text_[end]) && !isDelimiter(text_[end])) ++end;
        std::string_view found = text_.substr(at_ + 1, end - at_ - 1);
        at_ = end;
        return found;
    }
    // Moves past the value here; false when there is none to read.
    bool skipValue()
    {
        skipSpace();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        // "<<" is tested before '<' so that a dictionary is not read as a hex string.
        if (text_.substr(at_, 2) == "<<") return skipDictionary();
        if (c == '[') {
            ++at_;
            while (!take("]"))
                if (!skipValue()) return false;
            return true;
        }
        if (c == '(') return skipString();
        if (c == '<') {
            const size_t end = text_.find('>', at_);
            at_ = end == std::string_view::npos ? text_.size() : end + 1;
            return end != std::string_view::npos;
        }
        if (c == '/') {
            name();
            return true;
        }
        // A reference is tried before a bare token so that "5 0 R" is consumed as one value, not
        // three.
        if (reference()) return true;
        size_t end = at_;
        while (end < text_.size() && !isSpace(text_[end]) && !isDelimiter(text_[end])) ++end;
        // A lone delimiter such as ')' or '>' ends the reading with false, which stops findKey and
        // the skips above it.
        if (end == at_) return false;
        at_ = end;
        return true;
    }
    // In the dictionary here, the position of the key's value.
    bool findKey(std::string_view key)
    {
        // Looks only at the dictionary starting here, not inside nested values, and consumes as it
        // goes, so each key needs its own Cursor. On success the position sits just after the key,
        // ready for its value.
        if (!take("<<")) return false;
        for (;;) {
            if (take(">>")) return false;
            std::string_view found = name();
            if (found.empty()) return false;
            if (found == key) return true;
            if (!skipValue()) return false;
        }
    }

private:
    std::string_view text_;
    size_t at_;

    void skipSpace()
    {
        while (at_ < text_.size()) {
            if (isSpace(text_[at_])) {
                ++at_;
            } else if (text_[at_] == '%') {
                while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
            } else {
                break;
            }
        }
    }
    bool skipDictionary()
    {
        at_ += 2;
        while (!take(">>"))
            if (!skipValue()) return false;
        return true;
    }
    bool skipString()
    {
        // Starts on the opening '(' so depth becomes 1; balanced inner parentheses nest, and a
        // backslash skips the character after it. An unterminated string leaves the position at
        // the end.
        int depth = 0;
        for (; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '\\') {
                ++at_;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                ++at_;
                return true;
            }
        }
        return false;
    }
};

// The file's bytes, mapped.
class MappedFile {
public:
    explicit MappedFile(const std::string& path)
    {
        // Any failure (open, fstat, an empty file, mmap) leaves data_ null and bytes() empty,
        // which read() reports as Unread.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_size > 0) {
            void* map = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                data_ = static_cast<const char*>(map);
                size_ = static_cast<size_t>(info.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile()
    {
        if (data_) ::munmap(const_cast<char*>(data_), size_);
    }
    // Copies are removed because the destructor unmaps; a copy would unmap the same region twice.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    size_t size_ = 0;
};

// The objects of one file by number: those written out in it ("num gen obj"), the last
// definition of a number winning as a later update's does, and those inside object streams.
class ObjectTable {
public:
    explicit ObjectTable(std::string_view file) : file_(file)
    {
        // Scans the whole file, streams included; offsets found later overwrite earlier ones. The
        // value kept is the offset just after "obj".
        for (size_t at = file.find("obj"); at != std::string_view::npos; at = file.find("obj", at + 3)) {
            // Skips words that merely start with "obj", such as "objects"; "endobj" fails in
            // numberBefore, which needs a space before "obj".
            if (at + 3 < file.size() && !isSpace(file[at + 3]) && !isDelimiter(file[at + 3])) continue;
            if (auto number = numberBefore(at)) written_[*number] = at + 3;
        }
    }

    // The object's text (from after "obj" up to its end); empty when it cannot be found.
    std::string_view object(long long number)
    {
        // Objects written out in the file win over packed ones with the same number. The returned
        // views point into the mapping or into inflated_, so they last as long as both.
        if (auto found = written_.find(number); found != written_.end()) return writtenText(found->second);
        if (!streamsRead_) readObjectStreams();
        auto found = packed_.find(number);
        return found == packed_.end() ? std::string_view() : found->second;
    }
    bool exhausted() const { return exhausted_; }

private:
    std::string_view file_;
    std::map<long long, size_t> written_;
    std::map<long long, std::string_view> packed_;
    // A deque keeps its strings in place as more are added, so the views in packed_ stay valid.
    std::deque<std::string> inflated_;
    size_t inflatedBytes_ = 0;
    bool streamsRead_ = false;
    bool exhausted_ = false;

    // "num gen" written just before "obj" at `at`.
    std::optional<long long> numberBefore(size_t at) const
    {
        // Walks back over at least one space and then at least one digit, twice: for "12 0 obj" it
        // finds the generation "0" and then the number "12".
        size_t i = at;
        auto digitsBack = [&](size_t& end) {
            size_t spaces = 0;
            while (i > 0 && isSpace(file_[i - 1])) --i, ++spaces;
            end = i;
            while (i > 0 && isDigit(file_[i - 1])) --i;
            return spaces > 0 && i < end;
        };
        size_t genEnd = 0, numberEnd = 0;
        if (!digitsBack(genEnd) || !digitsBack(numberEnd)) return std::nullopt;
        if (i > 0 && !isSpace(file_[i - 1]) && !isDelimiter(file_[i - 1])) return std::nullopt;
        // More than 10 digits is rejected, so stoll cannot overflow.
        if (numberEnd - i > 10) return std::nullopt;
        return std::stoll(std::string(file_.substr(i, numberEnd - i)));
    }

    std::string_view writtenText(size_t start) const
    {
        size_t end = file_.find("endobj", start);
        if (end == std::string_view::npos) end = file_.size();
        return file_.substr(start, end - start);
    }

    void readObjectStreams()
    {
        // Set first so the streams are read once, even when the budget stops the reading early.
        streamsRead_ = true;
        for (const auto& [number, start] : written_) {
            std::string_view text = writtenText(start);
            Cursor type(text);
            if (!type.findKey("Type") || type.name() != "ObjStm") continue;
            // Stops at the first stream that spends the budget; the objects unpacked before it
            // stay in packed_.
            if (!unpack(text)) return;
        }
    }

    // The objects of one object stream; false once the inflating budget is spent.
    bool unpack(std::string_view text)
    {
        Cursor filter(text), params(text), count(text), first(text);
        // A stream with /DecodeParms is skipped, but the other streams are still read.
        if (params.findKey("DecodeParms")) return true;
        // Only a single /FlateDecode name counts: an array of filters reads as an empty name, and
        // the bytes are then taken as they are.
        const bool flate = filter.findKey("Filter") && filter.name() == "FlateDecode";
        const long long n = count.findKey("N") ? count.integer().value_or(-1) : -1;
        const long long offset = first.findKey("First") ? first.integer().value_or(-1) : -1;
        const size_t keyword = text.find("stream");
        // A missing or unreadable /N or /First becomes -1 and skips this stream.
        if (n < 0 || offset < 0 || keyword == std::string_view::npos) return true;
        size_t start = keyword + 6;
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
        // /Length is not used: the data runs to the end of the object text, and inflate stops at
        // the end of its own stream.
        std::string_view data = text.substr(start);
        std::string plain;
        if (flate) {
            if (!inflateInto(data, plain)) return false;
        } else {
            plain.assign(data);
        }
        // The budget counts plain copies as well as inflated ones.
        inflatedBytes_ += plain.size();
        const std::string& kept = inflated_.emplace_back(std::move(plain));
        std::string_view body(kept);
        Cursor header(body);
        std::vector<std::pair<long long, size_t>> entries;
        // The header holds "number offset" pairs, at most a million of them; offsets count from
        // /First. For example, with /First 20 the pair "7 0" places object 7 at byte 20 of the
        // body.
        for (long long i = 0; i < n && i < 1'000'000; ++i) {
            auto number = header.integer(), at = header.integer();
            if (!number || !at) break;
            entries.emplace_back(*number, static_cast<size_t>(offset + *at));
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            const size_t from = entries[i].second;
            // Each object ends where the next begins, so offsets must rise; an entry whose next
            // offset is not above its own is dropped.
            const size_t to = i + 1 < entries.size() ? entries[i + 1].second : body.size();
            // emplace keeps the first stream's entry when a number repeats.
            if (from < to && to <= body.size()) packed_.emplace(entries[i].first, body.substr(from, to - from));
        }
        return true;
    }

    bool inflateInto(std::string_view data, std::string& out)
    {
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK) return false;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        // avail_in is capped at 1 GiB.
        stream.avail_in = static_cast<uInt>(std::min<size_t>(data.size(), 1u << 30));
        char buffer[65536];
        int status = Z_OK;
        // The loop ends on Z_STREAM_END or any error. Only the budget makes this return false;
        // corrupt data keeps whatever was inflated before the error.
        while (status == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            status = inflate(&stream, Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - stream.avail_out);
            // Counts the bytes of the earlier streams plus this one's so far; Z_MEM_ERROR is set
            // only to leave the loop.
            if (inflatedBytes_ + out.size() > kMaxInflatedBytes) {
                exhausted_ = true;
                status = Z_MEM_ERROR;
            }
        }
        inflateEnd(&stream);
        return !exhausted_;
    }
};

// The catalog's number, from the last trailer (or cross-reference stream) of the file.
std::optional<long long> rootNumber(std::string_view file)
{
    // Searches backward from the end, so the last trailer wins; a /Root not followed by a
    // reference sends the search further back.
    for (size_t at = file.size(); at > 0;) {
        at = file.rfind("/Root", at - 1);
        if (at == std::string_view::npos) break;
        Cursor cursor(file, at + 5);
        if (auto number = cursor.reference()) return number;
    }
    return std::nullopt;
}

// The object numbers a node's /Kids lists; none for a leaf; nullopt when unreadable.
std::optional<std::vector<long long>> kidsOf(ObjectTable& objects, std::string_view node)
{
    Cursor cursor(node);
    // Text without a readable /Kids key, including text that is not a dictionary, counts as a
    // leaf.
    if (!cursor.findKey("Kids")) return std::vector<long long>();
    std::string_view arrayText = node;
    Cursor list = cursor;
    // /Kids may point to a separate array object instead of holding the array inline.
    if (auto indirect = list.reference()) {
        arrayText = objects.object(*indirect);
        list = Cursor(arrayText);
    }
    // Anything but an array of references, including an unterminated one, makes the node
    // unreadable.
    if (!list.take("[")) return std::nullopt;
    std::vector<long long> kids;
    while (!list.take("]")) {
        auto kid = list.reference();
        if (!kid) return std::nullopt;
        kids.push_back(*kid);
    }
    return kids;
}

}  // namespace

PdfPageTree::Shape PdfPageTree::read(const std::string& path, int maxNodes)
{
    MappedFile file(path);
    std::string_view bytes = file.bytes();
    // A missing, unreadable or empty file.
    if (bytes.empty()) return Shape::Unread;
    ObjectTable objects(bytes);
    auto root = rootNumber(bytes);
    if (!root) return Shape::Unread;
    Cursor catalog(objects.object(*root));
    // /Pages must be an indirect reference; an inline value is Unread.
    std::optional<long long> pages = catalog.findKey("Pages") ? catalog.reference() : std::nullopt;
    if (!pages) return Shape::Unread;

    std::set<long long> seen;
    std::vector<long long> stack = {*pages};
    while (!stack.empty()) {
        const long long number = stack.back();
        stack.pop_back();
        // Any number reached twice, whether in a cycle or as a kid shared by two parents, is
        // reported as a repeat.
        if (!seen.insert(number).second) return Shape::RepeatsNode;
        // Past maxNodes distinct nodes the walk stops and still reports a tree: with a maxNodes of
        // 2, the third node returns Tree.
        if (static_cast<int>(seen.size()) > maxNodes) return Shape::Tree;
        std::string_view node = objects.object(number);
        if (node.empty()) return Shape::Unread;
        auto kids = kidsOf(objects, node);
        if (!kids) return Shape::Unread;
        // Kids are pushed in reverse so that the first kid is popped next, visiting nodes in
        // document order.
        stack.insert(stack.end(), kids->rbegin(), kids->rend());
    }
    return Shape::Tree;
}

}  // namespace platform
