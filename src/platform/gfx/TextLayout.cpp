#include "platform/gfx/TextLayout.h"

#include "platform/gfx/FontEngine.h"

#include <algorithm>

namespace platform {

namespace {

// A text of more lines than this (a text view's) is drawn a block of lines at a time, the
// blocks that show; scrolling within them draws from the same layout.
constexpr size_t kLinesDrawnWhole = 64;
constexpr size_t kLinesPerBlock = 32;

}  // namespace

TextLayout::TextLayout(const std::string& text, Font font, Size size, int maxLines, TextAlignment alignment)
    : font_(std::move(font)), size_(size), alignment_(alignment),
      laid_(fontengine::layLines(text, font_, size, maxLines)),
      metrics_{{laid_->width, laid_->height}, static_cast<int>(laid_->lines.size()), laid_->next, laid_->more}
{
}

TextLayout::~TextLayout() = default;

void TextLayout::withLinesShown(const std::string& text, double top, double bottom,
                                const std::function<void(PangoLayout*, double)>& use) const
{
    const auto& lines = laid_->lines;
    if (lines.empty())
        return;
    size_t first = 0, last = lines.size() - 1;
    if (lines.size() > kLinesDrawnWhole) {
        auto below = [](double edge, const fontengine::LineSpan& line) { return line.bottom <= edge; };
        const size_t firstShown = std::partition_point(lines.begin(), lines.end(),
                                                       [&](const auto& line) { return below(top, line); }) -
                                  lines.begin();
        const size_t lastShown = std::partition_point(lines.begin(), lines.end(),
                                                      [&](const auto& line) { return line.top < bottom; }) -
                                 lines.begin();
        first = std::min(firstShown, last) / kLinesPerBlock * kLinesPerBlock;
        last = std::min(last, (std::max(lastShown, first + 1) + kLinesPerBlock - 1) / kLinesPerBlock * kLinesPerBlock - 1);
    }
    if (!shown_ || shownFirst_ != first || shownLast_ != last) {
        shown_ = layOut(laid_->repaired.empty() ? std::string_view(text) : laid_->repaired, first, last);
        shownFirst_ = first;
        shownLast_ = last;
    }
    fontengine::withKeptLayout(*shown_, [&](PangoLayout* layout) { use(layout, lines[first].top); });
}

std::shared_ptr<fontengine::KeptLayout> TextLayout::layOut(std::string_view text, size_t first, size_t last) const
{
    const auto& lines = laid_->lines;
    const size_t from = lines[first].start;
    // Lines that end short end the text shown: nothing after them is handed over.
    if (laid_->endsShort && last + 1 == lines.size())
        return fontengine::keepLayout(text.substr(from, laid_->next - from), font_, size_.width, alignment_, 0);
    if (first == 0 && last + 1 == lines.size()) {
        // All kept lines, cut as the measurer cut them: with one line's worth of the text after
        // them, the last is cut short exactly as with the whole text after it.
        const size_t end = laid_->more ? laid_->next + fontengine::oneLineMore(text, laid_->next, font_, size_.width)
                                       : text.size();
        return fontengine::keepLayout(text.substr(0, end), font_, size_.width, alignment_,
                                      static_cast<int>(lines.size()));
    }
    if (last + 1 == lines.size() && laid_->more) {
        // The last kept lines of a cut text, cut as the measurer cut them (as above).
        const size_t end = laid_->next + fontengine::oneLineMore(text, laid_->next, font_, size_.width);
        return fontengine::keepLayout(text.substr(from, end - from), font_, size_.width, alignment_,
                                      static_cast<int>(last - first + 1));
    }
    // Some lines of a long text, and the one after them, so that the last ends as it does in the
    // whole text (a word broken there ends in a hyphen).
    const size_t end = last + 2 < lines.size() ? lines[last + 2].start : laid_->next;
    return fontengine::keepLayout(text.substr(from, end - from), font_, size_.width, alignment_, 0);
}

}  // namespace platform
