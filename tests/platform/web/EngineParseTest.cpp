#include "platform/base/TempFolder.h"
#include "platform/net/WebImageCache.h"
#include "platform/web/EngineParse.h"
#include "platform/web/PageContainer.h"
#include "platform/web/PagePictures.h"

#include <gtest/gtest.h>
#include <gumbo.h>
#include <litehtml.h>
#include <litehtml/el_text.h>

#include <map>
#include <memory>
#include <string>

using namespace platform;

namespace {

struct ParseDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};
using Parse = std::unique_ptr<GumboOutput, ParseDeleter>;

Parse parseOf(const std::string& html)
{
    return Parse(gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
}

// The text of the first text node under the node, in document order.
std::string firstText(const GumboNode* node)
{
    if (node->type == GUMBO_NODE_TEXT) return node->v.text.text;
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) return {};
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        if (std::string text = firstText(static_cast<const GumboNode*>(children.data[i])); !text.empty()) return text;
    return {};
}

std::string textOf(const litehtml::element::ptr& element)
{
    if (!element) return {};
    std::string text;
    if (element->get_children_count() == 0 && dynamic_cast<litehtml::el_text*>(element.get())) element->get_text(text);
    for (size_t i = 0; i < element->get_children_count(); ++i) text += textOf(element->get_child(static_cast<int>(i)));
    return text;
}

// The parser's entry point hands out the parse offered for exactly that text, once, and its
// release leaves it to its owner; any other text, or the same once the offer is gone, is parsed.
TEST(EngineParseTest, TheOfferedParseIsTakenOnceForItsTextAndStaysItsOwners)
{
    const std::string text = "<p>offered</p>";
    Parse offered = parseOf("<p>made before</p>");
    {
        const EngineParse offer(text, offered.get());
        Parse other(gumbo_parse("<p>offered</p>x"));
        EXPECT_EQ(firstText(other->root), "offered");
        GumboOutput* taken = gumbo_parse(text.c_str());
        EXPECT_EQ(taken, offered.get());
        gumbo_destroy_output(&kGumboDefaultOptions, taken);
        EXPECT_EQ(firstText(offered->root), "made before");
        Parse again(gumbo_parse(text.c_str()));
        EXPECT_NE(again.get(), offered.get());
        EXPECT_EQ(firstText(again->root), "offered");
    }
    const EngineParse nothing(text, nullptr);
    Parse after(gumbo_parse(text.c_str()));
    EXPECT_EQ(firstText(after->root), "offered");
}

// The engine parses through that entry point: a page it is given a parse for is never parsed
// again (here, a parse of another text shows what the engine made of it).
TEST(EngineParseTest, TheEngineTakesTheOfferedParse)
{
    TempFolder folder;
    WebImageCache cache(folder / "pictures");
    PagePictures pictures(cache);
    const std::map<std::string, PageStylesheet> sheets;
    PageContainer container("http://127.0.0.1:9/page.html", sheets, pictures);
    litehtml::context context;
    const std::string html = "<p>as sent</p>";
    Parse offered = parseOf("<p>parsed before</p>");
    litehtml::document::ptr document;
    {
        const EngineParse offer(html, offered.get());
        document = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
    }
    ASSERT_TRUE(document);
    EXPECT_NE(textOf(document->root()).find("parsed"), std::string::npos);
    EXPECT_EQ(textOf(document->root()).find("sent"), std::string::npos);
    EXPECT_EQ(firstText(offered->root), "parsed before");
    document = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
    EXPECT_NE(textOf(document->root()).find("sent"), std::string::npos);
}

}  // namespace
