/*
 * feed() appends the new bytes to pending_ and repeatedly finds the next delimiter and the next
 * "\r\n" from remembered offsets, cutting whichever comes first. Afterwards it drops the cut
 * prefix and rebases the offsets, so pending_ holds only the undecided tail.
 */
#include "ClassroomStreamParser.h"

#include <algorithm>

namespace schoolsim {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}

void ClassroomStreamParser::cut(std::vector<ClassroomMessage>& out, ClassroomMessage::Kind kind, size_t end,
                                size_t next)
{
    // The piece runs from start_ to end; next skips past a delimiter, and neither search offset
    // may fall behind it.
    out.push_back({kind, pending_.substr(start_, end - start_), 0});
    start_ = next;
    delimiterFrom_ = std::max(delimiterFrom_, next);
    lineEndFrom_ = std::max(lineEndFrom_, next);
}

std::vector<ClassroomMessage> ClassroomStreamParser::feed(std::string_view bytes)
{
    std::vector<ClassroomMessage> out;
    pending_.append(bytes);
    const size_t size = pending_.size();
    const size_t npos = std::string::npos;
    for (;;) {
        size_t delimiter = pending_.find(kDelimiter, delimiterFrom_);
        // With no match, a delimiter can only start in the last size-1 positions once more bytes
        // come: for 100 pending bytes and the 27-byte delimiter, the next search starts at 74.
        delimiterFrom_ = delimiter != npos ? delimiter
                                           : std::max(delimiterFrom_, size >= kDelimiter.size() ? size - kDelimiter.size() + 1 : 0);
        size_t lineEnd = pending_.find(kLineEnd, lineEndFrom_);
        lineEndFrom_ = lineEnd != npos ? lineEnd : std::max(lineEndFrom_, size >= 1 ? size - 1 : 0);

        if (lineEnd != npos && lineEnd < delimiter) {
            size_t after = lineEnd + kLineEnd.size();
            // For "hi\r\n" followed by the delimiter, the message is "hi\r\n" and no keep-alive
            // line is cut.
            if (after == delimiter) {   // the line end belongs to the message
                lineEndFrom_ = after;
                continue;
            }
            std::string_view following(pending_.data() + after, std::min(kDelimiter.size(), size - after));
            if (delimiter == npos && following.size() < kDelimiter.size() && kDelimiter.starts_with(following))
                break;   // may yet turn out to be followed by the delimiter
            cut(out, ClassroomMessage::Kind::KeepAlive, after, after);
            continue;
        }
        if (delimiter == npos) break;
        cut(out, ClassroomMessage::Kind::Message, delimiter, delimiter + kDelimiter.size());
    }
    pending_.erase(0, start_);
    delimiterFrom_ -= start_;
    lineEndFrom_ -= start_;
    start_ = 0;
    return out;
}

std::vector<ClassroomMessage> ClassroomStreamParser::finish()
{
    std::vector<ClassroomMessage> out;
    size_t lineEnd = pending_.find(kLineEnd, lineEndFrom_);
    // Only the first remaining "\r\n" becomes a keep-alive line; whatever follows it is one
    // unfinished piece.
    if (lineEnd != std::string::npos) cut(out, ClassroomMessage::Kind::KeepAlive, lineEnd + 2, lineEnd + 2);
    if (start_ < pending_.size()) cut(out, ClassroomMessage::Kind::Unfinished, pending_.size(), pending_.size());
    pending_.clear();
    start_ = delimiterFrom_ = lineEndFrom_ = 0;
    return out;
}

}  // namespace schoolsim
