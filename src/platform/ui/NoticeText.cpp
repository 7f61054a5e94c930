#include "platform/ui/NoticeText.h"

#include "platform/base/Utf16.h"
#include "platform/gfx/TextMeasurer.h"

#include <string_view>

namespace platform {

namespace {

// The text's first kHeadCharacters characters (and no more than four bytes each, so that bytes
// that are no characters at all stop it too), made valid UTF-8; whether more follows.
std::string headOf(const std::string& text, bool& cut)
{
    const size_t mostBytes = 4 * NoticeText::kHeadCharacters;
    size_t at = 0;
    for (size_t characters = 0; at < text.size() && at < mostBytes; ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (characters++ == NoticeText::kHeadCharacters) break;
    }
    cut = at < text.size();
    return utf16ToUtf8(utf8ToUtf16(std::string_view(text).substr(0, at)));
}

// A text cut after a paragraph ends its last line with the mark, not the paragraph's break.
void dropTrailingBreaks(std::string& text)
{
    for (;;) {
        if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        } else if (text.ends_with("\u2028") || text.ends_with("\u2029")) {
            text.resize(text.size() - 3);
        } else {
            return;
        }
    }
}

}  // namespace

NoticeText::Fitted NoticeText::fit(const std::string& text, const Font& font, double width, int maxLines)
{
    bool cut = false;
    std::string shown = headOf(text, cut);
    const Size limit{width, TextMeasurer::kNoLimit};
    const TextMetrics head = TextMeasurer::measure(shown, font, limit, maxLines);
    if (head.more) {
        // Lines past the last shown are dropped here, so the mark stays in its paragraph: the
        // layout then cuts the last line short for it.
        shown.resize(head.keptBytes);
        dropTrailingBreaks(shown);
        cut = true;
    }
    if (cut) shown += kEllipsis;
    const Size size = TextMeasurer::textSize(shown, font, limit, maxLines);
    return {std::move(shown), size};
}

}  // namespace platform
