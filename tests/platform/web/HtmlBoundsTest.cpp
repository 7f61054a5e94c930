#include "support/RepeatedText.h"

#include "platform/web/HtmlBounds.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

using namespace platform;

namespace {

size_t occurrences(const std::string& text, const std::string& piece)
{
    size_t found = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++found;
    return found;
}

// The deepest nesting of the tag in the (well-formed) output.
int deepestNesting(const std::string& html, const std::string& tag)
{
    int depth = 0, most = 0;
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        if (html.compare(at + 1, tag.size() + 1, tag + ">") == 0 || html.compare(at + 1, tag.size() + 1, tag + " ") == 0)
            most = std::max(most, ++depth);
        else if (html.compare(at + 1, tag.size() + 2, "/" + tag + ">") == 0)
            --depth;
    }
    return most;
}

std::string boundedHtml(const std::string& html)
{
    auto out = HtmlBounds::bound(html);
    EXPECT_TRUE(out) << html.substr(0, 200);
    return out.value_or("");
}

// A page within every limit reaches the engine as it came, byte for byte; one step past a limit
// and it is written again.
TEST(HtmlBoundsTest, PagesWithinTheLimitsComeBackAsTheyCame)
{
    struct Case {
        std::string name, html;
        bool asItCame;
    };
    // With the html and body elements around them.
    const int mostNestedDivs = HtmlBounds::kMostDepth - 2;
    const auto tables = [](int times) { return repeatedText("<table><tr><td>", size_t(times)) + "cell"; };
    const auto cell = [](const std::string& spans) {
        return "<table><tr><td " + spans + ">a</td></tr><tr><td>b</td></tr><tr><td>c</td></tr></table>";
    };
    const Case cases[] = {
        {"ordinary", "<!doctype html><P CLASS=a>x &amp; y<br><!--note--><script>s(\"<b>\")</script><pre>\nz</pre>", true},
        {"nested to the limit", repeatedText("<div>", size_t(mostNestedDivs)) + "deep", true},
        {"nested past the limit", repeatedText("<div>", size_t(mostNestedDivs) + 1) + "deep", false},
        {"tables nested to the limit", tables(HtmlBounds::kMostTableDepth), true},
        {"tables nested past the limit", tables(HtmlBounds::kMostTableDepth + 1), false},
        {"spans within the table", cell("colspan=1000 rowspan=3"), true},
        {"colspan past the limit", cell("colspan=1001"), false},
        {"rowspan past the rows", cell("rowspan=4"), false},
        {"span on a block", "<p colspan=2>x</p>", false},
        {"scripts past the text's room", "<script>" + repeatedText("s", HtmlBounds::kMostTextBytes + 1) + "</script>", false},
        {"a NUL the engine stops at", std::string("<p>a") + '\0' + "b</p>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boundedHtml(c.html) == c.html, c.asItCame);
    }
}

// A page the limits change anywhere is written again whole: the rest as the engine's parser reads
// it, the same text, attributes, style and preformatted lines; only scripts and comments are gone.
TEST(HtmlBoundsTest, PagesWrittenAgainReadAsTheyDid)
{
    const std::string pastALimit = "<p colspan=3></p>";   // spans count only on a table's cells
    EXPECT_EQ(boundedHtml("<p class=a id=\"q&quot;\">x &amp; y &lt;b&gt;</p><pre>\n\nz</pre><style>p>b{color:red}</style>"
                          "<script>s(\"<b>\")</script><!--c--><x-y a=1>t</x-y><textarea>&lt;</textarea>" + pastALimit),
              "<html><head></head><body><p class=\"a\" id=\"q&quot;\">x &amp; y &lt;b&gt;</p><pre>\n\nz</pre>"
              "<style>p>b{color:red}</style><x-y a=\"1\">t</x-y><textarea>&lt;</textarea><p></p></body></html>");
    EXPECT_EQ(boundedHtml("<!DOCTYPE html><table><tr><td colspan=2 rowspan=2>a</td></tr><tr><td>b</td></tr></table>" +
                          pastALimit),
              "<!DOCTYPE html><html><head></head><body><table><tbody><tr><td colspan=\"2\" rowspan=\"2\">a</td></tr>"
              "<tr><td>b</td></tr></tbody></table><p></p></body></html>");
}

TEST(HtmlBoundsTest, DeepElementsAreLiftedToTheLimitsLevel)
{
    struct Case {
        std::string html, tag;
    };
    const Case cases[] = {
        {"<p>" + repeatedText("<b><i>", 4000) + "deep", "b"},
        {repeatedText("<div>", 4000) + "deep", "div"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string out = boundedHtml(c.html);
        EXPECT_LE(deepestNesting(out, c.tag), HtmlBounds::kMostDepth);
        // The elements stay (empty), and so does what the deepest held.
        EXPECT_EQ(occurrences(out, "<" + c.tag + ">"), 4000u);
        EXPECT_NE(out.find("deep"), std::string::npos);
    }
}

TEST(HtmlBoundsTest, TablesNestedPastTheLimitBecomeBlocks)
{
    const std::string out = boundedHtml(repeatedText("<table><tr><td>", 1000) + "cell");
    EXPECT_EQ(occurrences(out, "<table>"), size_t(HtmlBounds::kMostTableDepth));
    EXPECT_NE(out.find("cell"), std::string::npos);
}

TEST(HtmlBoundsTest, SpansAndGridsStayWithinTheirLimits)
{
    struct Case {
        std::string name, html;
        size_t colspans1000, rowspans;
    };
    const std::string wide = "<tr><td colspan=65534 rowspan=65534>a</td><td>b</td></tr>";
    const Case cases[] = {
        // 1000 columns over three rows: within the grid; rowspans to the last row.
        {"three rows", "<table>" + repeatedText(wide, 3) + "</table>", 3, 2},
        // 1000 columns of 200 rows pass the grid: the spans go.
        {"two hundred rows", "<table>" + repeatedText(wide, 200) + "</table>", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = boundedHtml(c.html);
        EXPECT_EQ(occurrences(out, "colspan=\"1000\""), c.colspans1000);
        EXPECT_EQ(occurrences(out, "rowspan="), c.rowspans);
        EXPECT_EQ(occurrences(out, "65534"), 0u);
    }
    EXPECT_NE(boundedHtml("<table>" + repeatedText(wide, 3) + "</table>").find("rowspan=\"3\""), std::string::npos);

    // Without spans, a table past the grid keeps the rows the grid holds.
    const std::string rows = "<table>" + repeatedText("<tr><td>r</td></tr>", 200) + "<tr>" + repeatedText("<td>c</td>", 1000) + "</tr></table>";
    const std::string out = boundedHtml(rows);
    EXPECT_EQ(occurrences(out, "<tr>"), HtmlBounds::kMostTableCells / 1000);
}

TEST(HtmlBoundsTest, TextAndElementsPastTheirLimitsAreCut)
{
    const std::string lines = boundedHtml("<pre>" + repeatedText("a\n", 2000000) + "</pre>");
    EXPECT_GE(occurrences(lines, "a\n"), HtmlBounds::kMostTextBytes / 2 - 1);
    EXPECT_LE(occurrences(lines, "a\n"), HtmlBounds::kMostTextBytes / 2);

    const std::string paragraphs = boundedHtml(repeatedText("<p>x</p>", 50000) + "<p>end</p>");
    EXPECT_LE(occurrences(paragraphs, "<p>"), HtmlBounds::kMostElements);
    EXPECT_EQ(paragraphs.find("end"), std::string::npos);
}

// The engine copies the rest of a stylesheet for each block it opens.
TEST(HtmlBoundsTest, StylesheetsAreCutWhereTheirBlocksNestTooDeep)
{
    const std::string sheet = "p{color:red}" + repeatedText("@media screen{", 5000) + "b{color:blue}";
    const std::string kept = HtmlBounds::stylesheet(sheet);
    // The rule before the blocks, and as many blocks as may nest.
    EXPECT_EQ(occurrences(std::string(kept), "{"), size_t(HtmlBounds::kMostStyleNesting) + 1);
    EXPECT_EQ(HtmlBounds::stylesheet("@media screen{p{color:red}}b{}"), "@media screen{p{color:red}}b{}");
    const std::string page = boundedHtml("<style>" + sheet + "</style>");
    EXPECT_EQ(occurrences(page, "{"), size_t(HtmlBounds::kMostStyleNesting) + 1);
}

// The engine recurses once a combinator of a selector, copying the rest of it each time: a
// 400-kilobyte selector took it past two gigabytes. The sheet is kept up to that rule.
TEST(HtmlBoundsTest, StylesheetsAreCutBeforeARuleWithAnOverlongSelector)
{
    const std::string before = "p{color:red}@media screen{b{color:blue}}";
    const std::string sheet = before + repeatedText("a > ", 100000) + "i{color:green}";
    EXPECT_EQ(HtmlBounds::stylesheet(sheet), before);
    // A long list of short selectors, as resets write, is kept up to the same length.
    const std::string list = repeatedText("div, ", 800) + "p{margin:0}";
    ASSERT_LE(list.find('{'), HtmlBounds::kMostSelectorBytes);
    EXPECT_EQ(HtmlBounds::stylesheet(list), list);
    const std::string page = boundedHtml("<style>" + sheet + "</style><p>x</p>");
    EXPECT_EQ(page.find("a > a"), std::string::npos);
    EXPECT_NE(page.find("b{color:blue}"), std::string::npos);
}

// After a closing brace that closes nothing the engine takes all up to the next block as the
// selector of each rule it reads again: 19 kilobytes of them took it minutes.
TEST(HtmlBoundsTest, StylesheetsAreCutAtABraceThatClosesNothing)
{
    const std::pair<std::string, std::string> cases[] = {
        {"p{color:red}\n}\nb{color:blue}", "p{color:red}\n"},
        {"@media screen{p{color:red}}}b{}", "@media screen{p{color:red}}"},
        {"@import url(a.css);\np{color:red}", "@import url(a.css);\np{color:red}"},
    };
    for (const auto& [sheet, kept] : cases) EXPECT_EQ(HtmlBounds::stylesheet(sheet), kept) << sheet;
    // A semicolon before a rule is part of its selector, as the engine reads it.
    const std::string selector = repeatedText("a;", 2100) + "b{color:red}";
    EXPECT_EQ(HtmlBounds::stylesheet(selector), "");
}

// The engine tries every choice of ancestors for each descendant step of a selector, and of
// earlier siblings for each general-sibling step: ten of them over 60 nested blocks took it
// hours. The sheet is kept up to a rule with more steps than the limit; child and next-sibling
// steps, and spaces inside brackets, parentheses, strings and comments, are no such steps.
TEST(HtmlBoundsTest, StylesheetsAreCutBeforeASelectorOfTooManyBacktrackingSteps)
{
    const int most = HtmlBounds::kMostBacktrackingSteps;
    const std::string before = "p{color:red}";
    struct Case {
        std::string selector;
        bool kept;
    };
    const Case cases[] = {
        {".x" + repeatedText(" div", size_t(most)), true},
        {".x" + repeatedText(" div", size_t(most) + 1), false},
        {".x" + repeatedText(" ~ p", size_t(most) + 1), false},
        {".x" + repeatedText(" div", size_t(most) - 1) + " ~ p", true},
        {".x" + repeatedText(" > div", 20) + repeatedText(" + p", 20), true},
        {"a, .x" + repeatedText(" div", size_t(most) + 1), false},
        {".x" + repeatedText(" div", size_t(most)) + ", " + repeatedText("div ", size_t(most)) + "p", true},
        {".x" + repeatedText(" div", size_t(most)) + "[title=\"a b c d e f\"]:not(a b c d e f)", true},
        {"  .x" + repeatedText(" div", size_t(most)) + "  \n", true},
        {"/* a b c d e f g */ .x" + repeatedText(" div", size_t(most)) + " /* h i j k */", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        const std::string sheet = before + c.selector + "{color:blue}" + "b{color:green}";
        // Comments reach the engine taken out.
        EXPECT_EQ(HtmlBounds::stylesheet(sheet), c.kept ? HtmlBounds::readSheet(sheet) : before);
    }
    const std::string page = boundedHtml("<style>" + before + ".x" + repeatedText(" div", 10) + "{color:blue}</style><p>x</p>");
    EXPECT_EQ(page.find(" div div"), std::string::npos);
    EXPECT_NE(page.find(before), std::string::npos);
}

// Every rule (each selector of a list) is tested against every element, and its declarations
// parsed again for each element it matches: a page's sheets take as much style work as its
// elements leave room for, and are cut before the rule past it.
TEST(HtmlBoundsTest, StylesheetsTakeTheStyleWorkThePagesElementsLeaveRoomFor)
{
    const std::string elements = repeatedText("<div>x</div>", 997);   // and html, head, body
    const HtmlBounds::StyleRoom shape = HtmlBounds::styleRoom(elements);
    const size_t room = shape.work;
    EXPECT_EQ(room, HtmlBounds::kMostStyleWork / 1000);
    // A selector and the 9 bytes of "color:red".
    const size_t ruleWork = HtmlBounds::kSelectorWork + 9;
    const size_t fit = room / ruleWork;
    const std::string rules = repeatedText("div{color:red}", fit - 1);
    HtmlBounds::StyleRoom left = shape;
    // Two selectors of empty declarations: one fits in what is left, two do not.
    const std::string pair = "a,b{" + std::string(ruleWork + room % ruleWork - HtmlBounds::kSelectorWork, ' ') + "}";
    EXPECT_EQ(HtmlBounds::stylesheet(rules + pair, left), rules);
    EXPECT_EQ(left.work, ruleWork + room % ruleWork);
    left = shape;
    EXPECT_EQ(HtmlBounds::stylesheet(rules + "a{color:red}@media screen{b{color:red}}", left),
              rules + "a{color:red}@media screen{");
    EXPECT_EQ(left.work, room % ruleWork);
    // Longer declarations take more: the engine parses them for every element.
    left = shape;
    const std::string longRule = "div{" + repeatedText("font:bold 12px serif;", 20) + "}";
    const size_t longWork = HtmlBounds::kSelectorWork + 20 * 21;
    EXPECT_EQ(HtmlBounds::stylesheet(repeatedText(longRule, room / longWork + 1), left), repeatedText(longRule, room / longWork));
    EXPECT_EQ(HtmlBounds::styleWork(longRule + "a,b{}", shape), longWork + 2 * HtmlBounds::kSelectorWork);
    // The page's style blocks share the room.
    const size_t pageRoom = HtmlBounds::styleRoom("<style></style><style></style>" + elements).work;
    const std::string first = "<style>" + repeatedText("div{color:red}", pageRoom / ruleWork - 1) + "</style>";
    const std::string page = boundedHtml(first + "<style>p{color:red}q{color:red}</style>" + elements);
    EXPECT_NE(page.find("<style>p{color:red}</style>"), std::string::npos);
    // Elements the parser makes of no start tag (a p for each end tag with none) count too.
    const std::string stray = "<b>x</b>" + repeatedText("</p>", 996);
    EXPECT_EQ(HtmlBounds::Checked(stray).styleRoom().work, HtmlBounds::kMostStyleWork / 1000);
    const size_t strayFit = HtmlBounds::kMostStyleWork / 1001 / ruleWork;   // and the style
    const std::string strayPage = boundedHtml("<style>" + repeatedText("div{color:red}", strayFit + 1) + "</style>" + stray);
    EXPECT_NE(strayPage.find(repeatedText("div{color:red}", strayFit) + "</style>"), std::string::npos);
}

// The engine matches a selector's descendant steps by trying every choice of the element's
// ancestors, and its general-sibling steps every choice of earlier siblings: on a deep page a
// few such steps cost hundreds of thousands of tries an element, while an ordinary page's keep
// their sheet.
TEST(HtmlBoundsTest, BacktrackingSelectorsTakeTheTriesThePagesShapeOffers)
{
    struct Case {
        std::string name, sheet, body;
        size_t kept;   // rules
    };
    const std::string deep = repeatedText("<div>", 60) + "deep";   // 61 ancestors for the last
    const std::string nav = repeatedText("<div class=nav>", 11) + "<ul>" + repeatedText("<li><a>x</a></li>", 60) +
                            "</ul>" + repeatedText("<p>x</p>", 120);   // 15 ancestors for an a
    // With html, head, body and style: the room is 4,194,304 units over 64 elements, over 256.
    const Case cases[] = {
        // C(61,4) = 521,855 choices of four of the deepest div's ancestors: no such rule fits.
        {"four-steps-deep", repeatedText(".x div div div div{color:red}", 100), deep, 0},
        // Two steps: C(61,2) + 61 = 1,891 tries and 17 units, 34 rules of 65,536.
        {"two-steps-deep", repeatedText(".x div div{color:red}", 100), deep, 34},
        {"one-step-deep", repeatedText(".x div{color:red}", 100), deep, 100},
        // Three steps over 15 ancestors: 575 tries and 17 units, 27 rules of 16,384; the one-step
        // rules 32 and the plain ones 17 each.
        {"ordinary-nav", repeatedText(".nav ul li a{color:red}", 10) + repeatedText(".nav p{color:red}", 100) +
                             repeatedText("p{color:red}", 100),
         nav, 210},
        {"nav-many-steps", repeatedText(".nav ul li a{color:red}", 30), nav, 27},
        // Sibling steps: each may try every earlier one of the 200 siblings, or none: 201 × 201
        // past 20,560 (over 204 elements).
        {"two-sibling-steps", repeatedText(".x ~ p ~ p{color:red}", 10), repeatedText("<p></p>", 200), 0},
        {"one-sibling-step", repeatedText(".x ~ p{color:red}", 10), repeatedText("<p></p>", 200), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = boundedHtml("<style>" + c.sheet + "</style>" + c.body);
        const size_t open = page.find("<style>") + 7;
        const std::string kept = page.substr(open, page.find("</style>") - open);
        EXPECT_EQ(size_t(std::count(kept.begin(), kept.end(), '{')), c.kept);
    }
}

// The engine takes comments out of a sheet its own way: blind to strings, and, where one is left
// open at the sheet's second byte (as such, or once the comments before it are out), for good.
// A sheet reaches it as CSS reads it, in a form it reads alike: no "/*" at all.
TEST(HtmlBoundsTest, SheetsReachTheEngineAsCssReadsThemWithoutCommentsOrOpenStrings)
{
    const std::pair<std::string, std::string> cases[] = {
        {"b/*o", "b"},
        {"b/*{x}", "b"},
        {"b/*od{", "b"},
        {"/* reset */b/*o", "b"},
        {"p{color:red}/* one */ b{color:blue} /* open", "p{color:red} b{color:blue} "},
        // Taking the comment out would leave "/*" behind: the sheet ends there.
        {"b//**/*o{x}", "b"},
        {"div/**/.x{color:red}", "div.x{color:red}"},
        // In a string "/*" is no comment, and the engine would take it for one: the sheet ends
        // before the string.
        {"a{content:\"x\"}b{font-family:\"/*\"}c{}", "a{content:\"x\"}b{font-family:"},
        {"a{content:'it''s'}", "a{content:'it''s'}"},
        {"a{content:\"a\\\"b\"}", "a{content:\"a\\\"b\"}"},
        // A string left open holds the rest of the sheet; a line break ends one (a bad one).
        {"a{color:red}b{font-family:\"x}c{color:red}", "a{color:red}b{font-family:"},
        {"a{font-family:\"x\n}b{color:red}", "a{font-family:\"x\n}b{color:red}"},
        {"a\\/*x*/{}", "a\\"},
        {std::string("a{color:red}\0b{}", 16), "a{color:red}\xEF\xBF\xBD" "b{}"},
    };
    for (const auto& [sheet, read] : cases) {
        EXPECT_EQ(HtmlBounds::readSheet(sheet), read) << sheet;
        EXPECT_EQ(HtmlBounds::stylesheet(sheet), read) << sheet;
    }
    // In a page: its style blocks as read, and never an end tag made by taking a comment out.
    EXPECT_NE(boundedHtml("<style>b/*o</style><p>x</p>").find("<style>b</style>"), std::string::npos);
    const std::string joined = boundedHtml("<style>p{}<" "/**/" "/style><p>after</p></style><p>x</p>");
    EXPECT_EQ(joined.find("after"), std::string::npos) << joined;
    EXPECT_NE(joined.find("<style>p{}</style>"), std::string::npos) << joined;
    // A style in an SVG or MathML element is a sheet to the engine all the same.
    for (const std::string outer : {"svg", "math"}) {
        const std::string page = boundedHtml("<" + outer + "><style>b/*o</style></" + outer + "><p>x</p>");
        EXPECT_NE(page.find("<style>b</style>"), std::string::npos) << page;
    }
    // A page whose sheets read as they came stays as it came.
    EXPECT_TRUE(HtmlBounds::Checked("<style>p{color:red}</style><svg><style>b{}</style></svg>").asItCame());
    EXPECT_FALSE(HtmlBounds::Checked("<style>p{color:red}/**/</style>").asItCame());
}

// Formatting elements left open are cloned into every later paragraph: a 37-kilobyte page makes
// the parser build millions of elements. It stops at its memory limit and the page is unreadable.
TEST(HtmlBoundsTest, APageNeedingTooMuchOfTheParserIsUnreadable)
{
    std::string html = "<p>";
    for (int i = 0; i < 2000; ++i) html += "<b id=" + std::to_string(i) + ">";
    html += "</p>" + repeatedText("<p>x</p>", 2000);
    EXPECT_FALSE(HtmlBounds::bound(html));
}

}  // namespace
