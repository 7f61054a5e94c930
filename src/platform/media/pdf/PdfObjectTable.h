#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A PDF file's objects by number, read without the PDF library: those written out in it
// ("num gen obj"), the last definition of a number winning as a later update's does, and those
// inside its Flate-compressed object streams. What streams are inflated while it is read (the
// object streams and any stream asked for) comes to at most kMaxInflatedBytes in all: it is read
// in the program's own process, and what a file holds past that is left to the PDF worker.
class PdfObjectTable {
public:
    static constexpr size_t kMaxInflatedBytes = 16 << 20;

    explicit PdfObjectTable(const std::string& path);
    ~PdfObjectTable();
    PdfObjectTable(const PdfObjectTable&) = delete;
    PdfObjectTable& operator=(const PdfObjectTable&) = delete;

    // The file's bytes (empty when it cannot be read).
    std::string_view file() const { return file_; }
    // The object's text (from after "obj" up to its end); empty when it cannot be found.
    std::string_view object(long long number);
    // The object numbers a page-tree node's /Kids lists; none for a leaf; nullopt when unreadable.
    std::optional<std::vector<long long>> kids(std::string_view node);
    // The catalog's number, from the last trailer (or cross-reference stream) of the file.
    std::optional<long long> root() const;
    // The data of the stream object `text` (an object's text), inflated when it is Flate-compressed;
    // nullopt for other filters, and when inflating it would go past the budget (exhausted()).
    std::optional<std::string> streamData(std::string_view text);
    // Whether the inflating budget ran out.
    bool exhausted() const { return exhausted_; }

private:
    const char* data_ = nullptr;
    size_t size_ = 0;
    std::string_view file_;
    std::map<long long, size_t> written_;
    std::map<long long, std::string_view> packed_;
    std::deque<std::string> inflated_;
    size_t inflatedBytes_ = 0;
    bool streamsRead_ = false;
    bool exhausted_ = false;

    std::optional<long long> numberBefore(size_t at) const;
    std::string_view writtenText(size_t start) const;
    void readObjectStreams();
    bool unpack(std::string_view text);
    bool inflateInto(std::string_view data, std::string& out);
};

}  // namespace platform
