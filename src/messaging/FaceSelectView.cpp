/*
 * Lays out the emoji keyboard as a grid of signal buttons, one per face token from the shared
 * emoji table plus a delete cell, and routes their signals back to the host. Cell widths come from
 * the view's width when loadContent runs, so it needs the final frame first. The host must be set
 * for taps to have any effect.
 */
#include "messaging/FaceSelectView.h"

#include "core/EmojiTable.h"
#include "messaging/FaceSelectHost.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/UISignal.h"

#include <algorithm>

using namespace platform;

FaceSelectView::FaceSelectView(Rect frame) : View(frame) { setBackgroundColor(Color::rgb(242, 242, 242)); }

const ClassInfo& FaceSelectView::classInfo()
{
    static const ClassInfo info("FaceSelectView", &View::classInfo(),
                                {handler("FaceSelectView", &FaceSelectView::handleUISignal_FaceSelectView)});
    return info;
}

std::string FaceSelectView::FACE() { return signalName("FaceSelectView", "FACE"); }
std::string FaceSelectView::DELETE() { return signalName("FaceSelectView", "DELETE"); }

void FaceSelectView::loadContent()
{
    // Iterates a copy of the subview list so that removal does not change it, which lets
    // loadContent run again.
    for (const auto& v : std::vector<std::shared_ptr<View>>(subviews())) v->removeFromSuperview();
    const auto& entries = EmojiTable::shared().entries();
    // A table with fewer than 20 entries fills only that many cells.
    int faces = std::min<int>(kFacesPerPage, static_cast<int>(entries.size()));
    for (int i = 0; i < faces; ++i) {
        const auto& [token, image] = entries[static_cast<size_t>(i)];
        addCell(i, image, FACE(), Value(token));
    }
    // The delete cell always takes index 20, even when there are fewer faces; with 7 columns that
    // is row 2, column 6.
    addCell(kFacesPerPage, "face_del_ico_dafeult", DELETE(), Value());
}

void FaceSelectView::addCell(int index, const std::string& image, const std::string& signal, Value object)
{
    double width = this->width() / kColumns;
    // Grid position: index 9 lands in column 2, row 1, so y = 10 + 45 = 55. The 10-point top
    // margin is fixed.
    auto cell = make<SignalButton>(Rect{width * (index % kColumns), 10 + kCellHeight * (index / kColumns), width, kCellHeight});
    cell->setImageNamed(image);
    cell->setSignal(signal, std::move(object));
    addSubview(cell);
}

void FaceSelectView::handleUISignal_FaceSelectView(UISignal& signal)
{
    // Without a host, taps are dropped.
    if (!mainCtrl_) return;
    if (signal.is(FACE()))
        mainCtrl_->chooseFace(signal.object().toText());
    else if (signal.is(DELETE()))
        mainCtrl_->delFace();
}
