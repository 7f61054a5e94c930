// Chat texts with emoji tokens: split into runs and tokens and sized, as the chat rows and the
// comment lists do it, with the bundle's emoji table.
#include "FuzzEnvironment.h"

#include "core/DataUtils.h"
#include "core/EmojiTable.h"
#include "messaging/MojiView.h"
#include "platform/base/Value.h"
#include "platform/gfx/RecordingPainter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The widths the screens lay these texts out at.
constexpr double kWidths[] = {0, 150, 200, 240, 320};

void checkSize(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool loaded = [] {
        FuzzEnvironment::shared();
        EmojiTable::shared() = EmojiTable::fromBundle();
        return !EmojiTable::shared().empty();
    }();
    if (!loaded) std::abort();
    FuzzedDataProvider input(data, size);
    const double width = input.PickValueInArray(kWidths);
    const std::string text = input.ConsumeRemainingBytesAsString();

    // Both splittings keep every byte, in order.
    const platform::Value array = DataUtils::sharedInstance()->getMessageArray(text);
    std::string joined;
    for (const platform::Value& piece : array.elements()) joined += piece.toText();
    if (joined != text) std::abort();
    std::vector<std::string_view> pieces;
    MojiView::getImageRange(text, pieces);
    joined.clear();
    for (std::string_view piece : pieces) joined += piece;
    if (joined != text) std::abort();

    checkSize(width, DataUtils::sharedInstance()->getContentSize(array, width));
    platform::Size laid = MojiView::layout(text, width);
    checkSize(laid.width, laid.height);

    // The chat row's view keeps the same layout as places, and draws no more than it keeps.
    MojiView view;
    view.setContent(text, width);
    if (view.frame().size() != laid) std::abort();
    const platform::Rect all{-1000, -1000, laid.width + 2000, laid.height + 2000};
    const size_t kept = view.piecesIn(all).size();
    platform::RecordingPainter painter;
    view.draw(painter, view.bounds());
    if (painter.lines().size() > kept) std::abort();
    return 0;
}
