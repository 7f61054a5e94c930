/*
 * Maps a PDF file into memory read-only and indexes its objects by number without the PDF library.
 * The constructor records, for each "obj" keyword with a number and generation before it, where
 * that object's text starts. A later definition overwrites an earlier one. object() looks there
 * first and, on its first miss, unpacks every object stream once, keeping the inflated text in a
 * deque so views into it stay valid. Inflating in object streams and in streamData() draws on one
 * byte count, and once that passes kMaxInflatedBytes exhausted_ stays set and later inflating
 * fails.
 */
#include "platform/media/pdf/PdfObjectTable.h"

#include "platform/media/pdf/PdfCursor.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The bytes of a stream object's data: after the "stream" line up to its "endstream".
std::optional<std::string_view> rawStream(std::string_view text)
{
    PdfCursor cursor(text);
    // The dictionary value is skipped first, so the keyword is matched only where it follows it;
    // one CR and one LF are then dropped, so data after both "stream\r\n" and "stream\n" starts at
    // its first byte.
    if (!cursor.skipValue() || !cursor.take("stream")) return std::nullopt;
    size_t start = cursor.at();
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
    size_t end = text.rfind("endstream");
    if (end == std::string_view::npos || end < start) end = text.size();
    return text.substr(start, end - start);
}

}  // namespace

PdfObjectTable::PdfObjectTable(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // An unreadable or empty file leaves data_ null and size_ zero, so file_ is empty and every
    // lookup finds nothing.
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
    file_ = std::string_view(data_, size_);
    // The character after "obj" must be a space, a delimiter or the file's end, so longer words
    // are passed over.
    for (size_t at = file_.find("obj"); at != std::string_view::npos; at = file_.find("obj", at + 3)) {
        if (at + 3 < file_.size() && !PdfCursor::isSpace(file_[at + 3]) && !PdfCursor::isDelimiter(file_[at + 3]))
            continue;
        // "endobj" is refused by numberBefore, as no space precedes its "obj". Assigning rather
        // than inserting lets the last definition of a number win; the stored offset is just past
        // "obj".
        if (auto number = numberBefore(at)) written_[*number] = at + 3;
    }
}

PdfObjectTable::~PdfObjectTable()
{
    if (data_) ::munmap(const_cast<char*>(data_), size_);
}

std::string_view PdfObjectTable::object(long long number)
{
    if (auto found = written_.find(number); found != written_.end()) return writtenText(found->second);
    // Object streams are unpacked only on the first miss. A number that is both written out and
    // packed resolves to the written one.
    if (!streamsRead_) readObjectStreams();
    auto found = packed_.find(number);
    return found == packed_.end() ? std::string_view() : found->second;
}

std::optional<std::vector<long long>> PdfObjectTable::kids(std::string_view node)
{
    PdfCursor cursor(node);
    // No /Kids gives an empty list, a leaf. An indirect array is followed once, and any entry that
    // is not a reference makes the whole list unreadable.
    if (!cursor.findKey("Kids")) return std::vector<long long>();
    PdfCursor list = cursor;
    if (auto indirect = list.reference()) list = PdfCursor(object(*indirect));
    if (!list.take("[")) return std::nullopt;
    std::vector<long long> found;
    while (!list.take("]")) {
        auto kid = list.reference();
        if (!kid) return std::nullopt;
        found.push_back(*kid);
    }
    return found;
}

std::optional<long long> PdfObjectTable::root() const
{
    // Searching backwards from the end makes the last /Root win. An occurrence not followed by a
    // reference is passed over, and the search goes on before it.
    for (size_t at = file_.size(); at > 0;) {
        at = file_.rfind("/Root", at - 1);
        if (at == std::string_view::npos) break;
        PdfCursor cursor(file_, at + 5);
        if (auto number = cursor.reference()) return number;
    }
    return std::nullopt;
}

std::optional<std::string> PdfObjectTable::streamData(std::string_view text)
{
    PdfCursor filter(text), params(text);
    // Decode parameters are not applied here, so any stream that has them is refused. A filter,
    // bare or as an array's only entry, is accepted only when it is FlateDecode.
    if (params.findKey("DecodeParms")) return std::nullopt;
    bool flate = false;
    if (filter.findKey("Filter")) {
        const bool listed = filter.take("[");
        std::string_view name = filter.name();
        if (listed && !name.empty() && !filter.take("]")) return std::nullopt;
        if (!name.empty() && name != "FlateDecode") return std::nullopt;
        flate = !name.empty();
    }
    auto raw = rawStream(text);
    if (!raw) return std::nullopt;
    std::string data;
    if (flate) {
        if (!inflateInto(*raw, data)) return std::nullopt;
    } else {
        data.assign(*raw);
    }
    // Uncompressed data also counts toward the shared budget.
    inflatedBytes_ += data.size();
    return data;
}

// "num gen" written just before "obj" at `at`.
std::optional<long long> PdfObjectTable::numberBefore(size_t at) const
{
    // Example: in "12 0 obj", spaces and then "0" are read back as the generation, then spaces and
    // "12" as the number. Each part needs at least one space and one digit.
    size_t i = at;
    auto digitsBack = [&](size_t& end) {
        size_t spaces = 0;
        while (i > 0 && PdfCursor::isSpace(file_[i - 1])) --i, ++spaces;
        end = i;
        while (i > 0 && PdfCursor::isDigit(file_[i - 1])) --i;
        return spaces > 0 && i < end;
    };
    size_t genEnd = 0, numberEnd = 0;
    if (!digitsBack(genEnd) || !digitsBack(numberEnd)) return std::nullopt;
    if (i > 0 && !PdfCursor::isSpace(file_[i - 1]) && !PdfCursor::isDelimiter(file_[i - 1])) return std::nullopt;
    // At most ten digits, so stoll cannot overflow.
    if (numberEnd - i > 10) return std::nullopt;
    return std::stoll(std::string(file_.substr(i, numberEnd - i)));
}

std::string_view PdfObjectTable::writtenText(size_t start) const
{
    size_t end = file_.find("endobj", start);
    if (end == std::string_view::npos) end = file_.size();
    return file_.substr(start, end - start);
}

void PdfObjectTable::readObjectStreams()
{
    // Set first, so a stream that fails is not read again on a later miss; a spent budget stops
    // the remaining streams.
    streamsRead_ = true;
    for (const auto& [number, start] : written_) {
        std::string_view text = writtenText(start);
        PdfCursor type(text);
        if (!type.findKey("Type") || type.name() != "ObjStm") continue;
        if (!unpack(text)) return;
    }
}

// The objects of one object stream; false once the inflating budget is spent.
bool PdfObjectTable::unpack(std::string_view text)
{
    PdfCursor filter(text), params(text), count(text), first(text);
    if (params.findKey("DecodeParms")) return true;
    const bool flate = filter.findKey("Filter") && filter.name() == "FlateDecode";
    // A missing or non-integer /N or /First becomes -1, and the stream is skipped.
    const long long n = count.findKey("N") ? count.integer().value_or(-1) : -1;
    const long long offset = first.findKey("First") ? first.integer().value_or(-1) : -1;
    const size_t keyword = text.find("stream");
    if (n < 0 || offset < 0 || keyword == std::string_view::npos) return true;
    size_t start = keyword + 6;
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
    std::string_view data = text.substr(start);
    std::string plain;
    if (flate) {
        if (!inflateInto(data, plain)) return false;
    } else {
        plain.assign(data);
    }
    inflatedBytes_ += plain.size();
    const std::string& kept = inflated_.emplace_back(std::move(plain));
    std::string_view body(kept);
    PdfCursor header(body);
    std::vector<std::pair<long long, size_t>> entries;
    // The header holds N pairs: object number and offset from /First. Example: /First 20 with "5 0
    // 6 14" puts object 5 at 20 up to 34 and object 6 from 34 to the next entry or the end.
    for (long long i = 0; i < n && i < 1'000'000; ++i) {
        auto number = header.integer(), at = header.integer();
        if (!number || !at) break;
        entries.emplace_back(*number, static_cast<size_t>(offset + *at));
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t from = entries[i].second;
        const size_t to = i + 1 < entries.size() ? entries[i + 1].second : body.size();
        // Offsets that do not rise or that run past the data are dropped; emplace keeps the first
        // entry of a repeated number.
        if (from < to && to <= body.size()) packed_.emplace(entries[i].first, body.substr(from, to - from));
    }
    return true;
}

// False when the data would go past the budget; damaged data ends where it stops inflating.
bool PdfObjectTable::inflateInto(std::string_view data, std::string& out)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    // avail_in is a 32-bit count, so at most 1 GiB of input is given.
    stream.avail_in = static_cast<uInt>(std::min<size_t>(data.size(), 1u << 30));
    char buffer[65536];
    int status = Z_OK;
    // The loop ends on stream end or any error, keeping what came out; going past the budget
    // forces it to end too.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
        if (inflatedBytes_ + out.size() > kMaxInflatedBytes) {
            exhausted_ = true;
            status = Z_MEM_ERROR;
        }
    }
    inflateEnd(&stream);
    return !exhausted_;
}

}  // namespace platform
