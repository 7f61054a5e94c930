#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the public-account screens read a reply's body before the reply rule judges it.
class PublicReplyText {
public:
    // Servers break lines inside values: every CR and LF goes.
    static std::string withoutLineBreaks(std::string_view body);

    // One account's messages come with percent escapes. A body that reads as JSON as it
    // stands has the escapes of each string value decoded (a value that does not decode stays
    // as sent), so that a message's text can never change the reply's structure; any other
    // body is decoded whole and read again. Nothing for a body that is not UTF-8, does not
    // decode or leaves nothing.
    static std::optional<std::string> decodedReply(std::string_view body);
};
