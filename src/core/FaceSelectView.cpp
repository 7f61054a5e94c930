/*
 * Builds the keyboard's pages on demand as the pager's delegate, numbering each cell with cellTag.
 * A cell tap becomes a FACE signal carrying the number, or a DELETE signal, sent from the panel
 * itself. The handler maps a FACE number to a token through the shared emoji table and calls the
 * weakly held host, which does nothing once the host is gone.
 */
#include "core/FaceSelectView.h"

#include "core/EmojiTable.h"
#include "core/FaceSelectHost.h"
#include "platform/ui/SignalBus.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/UISignal.h"

using namespace platform;

FaceSelectView::FaceSelectView(Rect frame) : View(frame) {}

const ClassInfo& FaceSelectView::classInfo()
{
    static const ClassInfo info("FaceSelectView", &View::classInfo(),
                                {handler("FaceSelectView", &FaceSelectView::handleUISignal_FaceSelectView)});
    return info;
}

std::string FaceSelectView::FACE() { return signalName("FaceSelectView", "FACE"); }
std::string FaceSelectView::DELETE() { return signalName("FaceSelectView", "DELETE"); }

int FaceSelectView::cellTag(int page, int column, int row)
{
    // The bottom-right cell, column 6 and row 2, is the delete cell on every page.
    if (column == kColumns - 1 && row == kRows - 1) return 0;
    // Page 1, column 2, row 1 gives 1 × 7 + 2 + 20 + 1 = 30; the numbers run from 1 on page 0 to
    // 60 at page 2, column 5, row 2.
    return row * kColumns + column + page * kFacesPerPage + 1;
}

std::string FaceSelectView::tokenForTag(int tag)
{
    std::string image = "face_" + std::to_string(tag) + ".png";
    std::string token;
    for (const auto& [key, value] : EmojiTable::shared().entries())
        if (value == image) token = key;
    return token;
}

void FaceSelectView::loadContent()
{
    // The pager controller is created only on the first call.
    if (!facePageCtrl_) facePageCtrl_ = make<CVScrollPageViewController>();
    double W = width();
    facePageCtrl_->setFrame(bounds());
    View& pager = *facePageCtrl_->view();
    pager.setHidden(false);
    pager.setBackgroundColor(Color::rgb(239, 239, 239));
    facePageCtrl_->setDelegate(this);
    facePageCtrl_->setPageCount(kPages);
    facePageCtrl_->setPageControlFrame({0, kPageControlTop, W, 20});
    facePageCtrl_->reloadData();
    addSubview(pager.sharedView());
}

std::shared_ptr<View> FaceSelectView::scrollPageViewViewForPageAtIndex(CVScrollPageViewController& container,
                                                                        size_t index)
{
    // A reused page drops its old buttons before new ones are added.
    std::shared_ptr<View> page = container.dequeueReusablePage(index);
    if (!page) page = make<View>(container.view()->bounds());
    page->removeAllSubviews();
    // Cells are square, a seventh of the panel's width, while rows step 40 apart whatever that
    // width is.
    double cell = width() / kColumns;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            auto button = make<SignalButton>(Rect{c * cell, r * kRowStep, cell, cell});
            int tag = cellTag(static_cast<int>(index), c, r);
            if (tag == 0) {
                button->setImageNamed("face_del_ico_dafeult");
                // With delete turned off, the delete cell still shows its picture but has no
                // action.
                if (deleteEnabled_) sendFromPanel(*button, DELETE(), Value());
            } else {
                button->setTag(tag);
                // The cell's picture is the table's "face_N" (face_{1..60} in the artwork).
                std::string picture = "face_" + std::to_string(tag);
                button->setImageNamed(picture);
                sendFromPanel(*button, FACE(), Value(tag));
            }
            page->addSubview(button);
        }
    return page;
}

// The cells live in the pager's own screen, where a signal would stop at the pager; the panel
// sends their signals from itself, so they reach its handler and, past it, the host's screen.
void FaceSelectView::sendFromPanel(Control& cell, const std::string& name, const Value& object)
{
    auto panel = std::static_pointer_cast<FaceSelectView>(sharedView());
    // A weak capture, so a cell's action never keeps the panel alive; a tap after the panel is
    // gone sends nothing.
    std::weak_ptr<FaceSelectView> weakPanel = panel;
    cell.addAction(TouchUpInside, [weakPanel, name, object](Control& source) {
        auto self = weakPanel.lock();
        if (!self) return;
        UISignal signal(name, &source, object);
        // Sent from the panel rather than the cell, so the panel's handler receives it.
        SignalBus::sendFrom(self.get(), signal);
    });
}

void FaceSelectView::handleUISignal_FaceSelectView(UISignal& signal)
{
    FaceSelectHost* host = mainCtrl_.get();
    // Once the host is gone, every signal is ignored.
    if (!host) return;
    if (signal.is(FACE())) {
        // A cell no table entry names adds nothing.
        std::string token = tokenForTag(static_cast<int>(signal.object().toInt()));
        if (!token.empty()) host->chooseFace(token);
    } else if (signal.is(DELETE())) {
        host->delFace();
    }
}
