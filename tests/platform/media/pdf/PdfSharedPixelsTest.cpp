#include "platform/media/pdf/PdfSharedPixels.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

using platform::PdfSharedPixels;

namespace {

long long sharedBytes(int memory)
{
    struct stat status{};
    return ::fstat(memory, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

}  // namespace

// The memory the program lends keeps the program's size whatever the worker (holding its
// descriptor) tries: it can neither shrink it under the program's mapping nor grow it, nor add
// or take seals.
TEST(PdfSharedPixelsTest, TheMemoryLentKeepsItsSize)
{
    auto lent = PdfSharedPixels::create(4096 * 3);
    ASSERT_NE(lent, nullptr);
    const int worker = ::dup(lent->descriptor());
    EXPECT_NE(::ftruncate(worker, 0), 0);
    EXPECT_NE(::ftruncate(worker, 4096 * 100), 0);
    EXPECT_NE(::fcntl(worker, F_ADD_SEALS, F_SEAL_WRITE), 0);
    EXPECT_EQ(sharedBytes(worker), 4096 * 3);
    // Still readable whole.
    EXPECT_NE(lent->copy(4096 * 3 / 4, 1), nullptr);
    ::close(worker);
}

// A picture is read out of the memory only at a size within what the program made it, whatever
// size the worker states; what it reads is the worker's pixels, in a picture of the program's own.
TEST(PdfSharedPixelsTest, APictureIsReadOnlyWithinTheMemory)
{
    constexpr int kWidth = 40, kHeight = 30;
    auto lent = PdfSharedPixels::create(kWidth * kHeight * 4);
    ASSERT_NE(lent, nullptr);
    auto worker = PdfSharedPixels::adopt(::dup(lent->descriptor()));
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->size(), lent->size());
    struct Case {
        int width, height;
        bool read;
    };
    for (const Case& c : {Case{40, 30, true}, Case{30, 40, true}, Case{1, 1, true}, Case{40, 31, false},
                          Case{1201, 1, false}, Case{0, 5, false}, Case{-4, -300, false}, Case{65536, 65536, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto drawn = PdfSharedPixels::picture(worker, c.width, c.height);
        EXPECT_EQ(drawn != nullptr, c.read);
        auto read = lent->copy(c.width, c.height);
        ASSERT_EQ(read != nullptr, c.read);
        if (!read) continue;
        std::memset(drawn->data(), 0x5a, static_cast<size_t>(drawn->stride()) * drawn->height());
        read = lent->copy(c.width, c.height);
        EXPECT_EQ(read->width(), c.width);
        EXPECT_EQ(read->height(), c.height);
        EXPECT_EQ(read->data()[static_cast<size_t>(read->stride()) * read->height() - 1], 0x5a);
        std::memset(drawn->data(), 0, static_cast<size_t>(drawn->stride()) * drawn->height());
        EXPECT_EQ(read->data()[0], 0x5a);
    }
}
