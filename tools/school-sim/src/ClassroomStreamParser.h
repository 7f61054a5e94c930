#pragma once

#include "ClassroomMessage.h"

#include <string>
#include <string_view>
#include <vector>

namespace schoolsim {

// Cuts the byte stream of the classroom link into its pieces, however it arrives: a message
// ends at each delimiter, a keep-alive line at each "\r\n" that the delimiter does not
// follow. A "\r\n" followed by the start of a delimiter waits for more bytes to decide.
class ClassroomStreamParser {
public:
    static constexpr std::string_view kDelimiter = "abcdefghijklmnopqrstuvwxyz\n";

    // The pieces that the new bytes complete, in order (connection left 0).
    std::vector<ClassroomMessage> feed(std::string_view bytes);
    // The stream ended: a line still waiting is a keep-alive line, anything else left over
    // is unfinished.
    std::vector<ClassroomMessage> finish();

private:
    std::string pending_;
    size_t start_ = 0;       // the first byte of pending_ not yet cut off
    // Where the next searches begin: no delimiter starts, and no undecided "\r\n" lies,
    // before these, so each byte is scanned about once.
    size_t delimiterFrom_ = 0;
    size_t lineEndFrom_ = 0;

    void cut(std::vector<ClassroomMessage>& out, ClassroomMessage::Kind kind, size_t end, size_t next);
};

}  // namespace schoolsim
