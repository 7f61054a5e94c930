/*
 * Checks that a body that already reads as JSON has only its string values percent-decoded, with
 * line breaks dropped, that any other body is decoded whole, and that a body still unreadable
 * after that gives no text.
 */
#include "public/PublicReplyText.h"

#include "core/PercentEscapes.h"

#include <gtest/gtest.h>

TEST(PublicReplyText, DecodesValuesOfAReadableBodyAndWholeBodiesOtherwise)
{
    // A bare "100%" value stays as it is, while "%0A" inside another value decodes to a line feed
    // that is dropped like raw CR LF; a lone "%", a cut-off escape, a blank body and invalid UTF-8
    // all give nullopt.
    struct Case {
        std::string body;
        std::optional<std::string> text;
    } cases[] = {
        {R"({"a":"%E5%85%AC"})", R"({"a":"公"})"},
        {R"({"a":["100%",{"b":"x%0Ay"}]})", R"({"a":["100%",{"b":"xy"}]})"},
        {"{\"a\":\"b\r\nc\"}", R"({"a":"bc"})"},
        {"%7B%22a%22:1%7D", R"({"a":1})"},
        {"<html>", "<html>"},
        {"50%", std::nullopt},
        {"%E5%85", std::nullopt},
        {" \r\n", std::nullopt},
        {std::string("{\"a\":\"\xc3\"}"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(PublicReplyText::decodedReply(c.body), c.text);
    }
    EXPECT_EQ(PercentEscapes::decode("%41%62"), "Ab");
}
