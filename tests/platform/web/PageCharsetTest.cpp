/*
 * Checks two sets of helpers against tables of inputs. declaredCharset picks a page's charset from
 * the Content-Type header before any meta tag, and pageTextAsUtf8 turns page bytes into UTF-8.
 * isWebAddress accepts only http and https addresses that have a host, and resolveAddress joins a
 * reference onto a base address.
 */
#include "platform/web/PageCharset.h"
#include "platform/web/WebAddress.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(PageCharset, DeclaredByHeaderElseByMetaNearTheStart)
{
    struct Case {
        std::string contentType, html, expected;
    };
    // The meta tag is valid but comes after 2000 spaces, and the case expects "". This shows that
    // meta tags are only looked for near the start, and that 2000 bytes is already past that
    // limit.
    std::string lateMeta(2000, ' ');
    lateMeta.append("<meta charset=\"gbk\">");
    // The header wins over a conflicting meta tag, and the result is lower-cased. Both meta forms
    // count: the charset attribute and the http-equiv content. Text that merely contains
    // "charset=" outside a tag does not count.
    const std::vector<Case> cases = {
        {"text/html; charset=GBK", "<meta charset=\"utf-8\">", "gbk"},
        {"text/html", "<head><META CHARSET='GB18030'></head>", "gb18030"},
        {"text/html", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />", "gb2312"},
        {"text/html", "<p>charset=gbk is only text</p>", ""},
        {"text/html", lateMeta, ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(declaredCharset(c.contentType, c.html), c.expected) << c.contentType << " " << c.html.substr(0, 60);
}

TEST(PageCharset, BytesThatDoNotDecodeBecomeReplacementMarks)
{
    // "中" in GBK is D6 D0; FF is no GBK byte.
    EXPECT_EQ(pageTextAsUtf8("\xD6\xD0\xFF" "a", "text/html; charset=gbk"), "中\xEF\xBF\xBD" "a");
    // Bytes under a UTF-8 declaration come back unchanged, with no replacement marks, even though
    // this pair is not well-formed UTF-8.
    EXPECT_EQ(pageTextAsUtf8("\xD6\xD0", "text/html; charset=utf-8"), "\xD6\xD0");
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHostAreWebAddresses)
{
    // The scheme is matched without regard to case, and spaces around the address are accepted.
    for (const char* address : {"http://127.0.0.1/a", "HTTPS://h/x?y=1", " http://h/ "})
        EXPECT_TRUE(isWebAddress(address)) << address;
    // "http:/nohost" fails because a single slash leaves no host.
    for (const char* address : {"file:///etc/passwd", "ftp://h/x", "javascript:alert(1)", "data:text/html,x",
                                "http:/nohost", "/relative", ""})
        EXPECT_FALSE(isWebAddress(address)) << address;
}

TEST(WebAddress, ReferencesResolveAgainstTheBase)
{
    // The base's query and last path segment are dropped when a relative reference is joined.
    const std::string base = "http://h:8600/app/exam/page.action?id=1";
    EXPECT_EQ(resolveAddress(base, "css/a.css"), "http://h:8600/app/exam/css/a.css");
    EXPECT_EQ(resolveAddress(base, "../files/p.png"), "http://h:8600/app/files/p.png");
    EXPECT_EQ(resolveAddress(base, "/root.html?x=2"), "http://h:8600/root.html?x=2");
    EXPECT_EQ(resolveAddress(base, "https://other/x"), "https://other/x");
    // A reference starting with "//" keeps the base's scheme but takes its own host.
    EXPECT_EQ(resolveAddress(base, "//other/y"), "http://other/y");
    EXPECT_EQ(resolveAddress(base, "./a/./b/../c.html#top"), "http://h:8600/app/exam/a/c.html#top");
    // Climbing above the root stops at the root instead of failing.
    EXPECT_EQ(resolveAddress(base, "../../../../x"), "http://h:8600/x");
}
