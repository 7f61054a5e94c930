#include "platform/render/ViewContent.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

// The table's separator along the row's bottom edge, within the table's separator inset.
bool drawTableViewCellContent(View& view, Painter& painter)
{
    if (!dynamic_cast<TableViewCell*>(&view))
        return false;
    auto* table = dynamic_cast<TableView*>(view.superview());
    if (!table || table->separatorStyle() == SeparatorStyle::None)
        return true;
    // Half a point: one pixel of the picture.
    constexpr double kLine = 0.5;
    const EdgeInsets inset = table->separatorInset();
    painter.fillRect({inset.left, view.height() - kLine, view.width() - inset.left - inset.right, kLine},
                     table->separatorColor());
    return true;
}

}  // namespace platform
