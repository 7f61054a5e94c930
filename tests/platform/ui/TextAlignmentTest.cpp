// Labels and the painter share one alignment type: a view that draws its label's text passes the
// label's alignment straight on, so both headers go into one file.
#include "platform/ui/Label.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/RecordingPainter.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextAlignment, LabelAlignmentReachesThePainterUnchanged)
{
    struct Case {
        TextAlignment alignment;
        const char* word;
    };
    for (const Case& c : {Case{TextAlignment::Left, "left"}, Case{TextAlignment::Center, "center"},
                          Case{TextAlignment::Right, "right"}}) {
        Label label(Rect{0, 0, 100, 20});
        label.setText("上课");
        label.setTextAlignment(c.alignment);
        RecordingPainter painter;
        painter.drawText(label.text(), label.font(), label.textColor(), label.bounds(), label.textAlignment());
        ASSERT_EQ(painter.lines().size(), 1u);
        EXPECT_NE(painter.lines()[0].find(std::string("align=") + c.word), std::string::npos) << painter.lines()[0];
    }
}
