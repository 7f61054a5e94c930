#include "platform/media/pdf/PdfSharedPixels.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using platform::PdfSharedPixels;

namespace {

long long sharedBytes(int memory)
{
    struct stat status{};
    return ::fstat(memory, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

}  // namespace

// Memory reserved ahead is drawn into when it was reserved for the picture's size, and fresh
// memory of the size asked is taken otherwise: either way, once sealed, the program maps the
// picture at the size it asked.
TEST(PdfSharedPixelsTest, ReservedMemoryServesOnlyAPictureOfItsSize)
{
    struct Case {
        int reservedWidth, reservedHeight;
        bool used;
    };
    for (const Case& c : {Case{40, 30, true}, Case{30, 40, true}, Case{40, 31, false}, Case{1, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.reservedWidth) + "x" + std::to_string(c.reservedHeight));
        const int reserved = PdfSharedPixels::reserve(c.reservedWidth, c.reservedHeight);
        ASSERT_GE(reserved, 0);
        // The descriptor stays the test's to compare while the picture's memory is open.
        const int kept = ::dup(reserved);
        PdfSharedPixels::Drawing drawing = PdfSharedPixels::create(40, 30, reserved);
        ASSERT_NE(drawing.picture, nullptr);
        ASSERT_GE(drawing.memory, 0);
        struct stat ours{}, theirs{};
        ASSERT_EQ(::fstat(drawing.memory, &ours), 0);
        ASSERT_EQ(::fstat(kept, &theirs), 0);
        EXPECT_EQ(ours.st_ino == theirs.st_ino, c.used);
        EXPECT_EQ(sharedBytes(drawing.memory), 40 * 30 * 4);
        drawing.picture->data()[0] = 7;
        drawing.picture = nullptr;
        ASSERT_TRUE(PdfSharedPixels::seal(drawing.memory));
        auto mapped = PdfSharedPixels::map(drawing.memory, 40, 30);
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(mapped->data()[0], 7);
        ::close(drawing.memory);
        ::close(kept);
    }
}
