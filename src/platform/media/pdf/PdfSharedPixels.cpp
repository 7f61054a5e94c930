#include "platform/media/pdf/PdfSharedPixels.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// A picture larger than this (a zoomed page, not a screen's) gives its memory back once copied,
// rather than keeping it taken for the worker's life.
constexpr size_t kKeptBytes = 8u << 20;

}  // namespace

PdfSharedPixels::~PdfSharedPixels()
{
    ::munmap(base_, bytes_);
    ::close(memory_);
}

std::unique_ptr<PdfSharedPixels> PdfSharedPixels::create(size_t bytes)
{
    if (bytes == 0) return nullptr;
    const int memory = ::memfd_create("pdf-pages", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memory < 0) return nullptr;
    // Sealed before the worker sees it: its size is the program's for good.
    void* base = ::ftruncate(memory, static_cast<off_t>(bytes)) == 0 &&
                         ::fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0
                     ? ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, memory, 0)
                     : MAP_FAILED;
    if (base == MAP_FAILED) {
        ::close(memory);
        return nullptr;
    }
    return std::unique_ptr<PdfSharedPixels>(new PdfSharedPixels(memory, base, bytes));
}

std::shared_ptr<PdfSharedPixels> PdfSharedPixels::adopt(int memory)
{
    struct stat status{};
    if (::fstat(memory, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
        ::close(memory);
        return nullptr;
    }
    const auto bytes = static_cast<size_t>(status.st_size);
    void* base = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
    if (base == MAP_FAILED) {
        ::close(memory);
        return nullptr;
    }
    return std::shared_ptr<PdfSharedPixels>(new PdfSharedPixels(memory, base, bytes));
}

bool PdfSharedPixels::fits(int width, int height) const
{
    return width >= 1 && height >= 1 && static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) <= bytes_ / 4;
}

OffscreenPictureRef PdfSharedPixels::copy(int width, int height) const
{
    // The worker's word on the size is checked against the memory the program made, never taken.
    if (!fits(width, height)) return nullptr;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Not zeroed first: every byte is copied over.
    auto* pixels = static_cast<uint32_t*>(std::malloc(bytes));
    if (!pixels) return nullptr;
    std::memcpy(pixels, base_, bytes);
    if (bytes > kKeptBytes) ::fallocate(memory_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
    return std::make_shared<OffscreenPicture>(width, height, pixels, std::shared_ptr<void>(pixels, std::free));
}

OffscreenPictureRef PdfSharedPixels::picture(const std::shared_ptr<PdfSharedPixels>& pixels, int width, int height)
{
    if (!pixels || !pixels->fits(width, height)) return nullptr;
    return std::make_shared<OffscreenPicture>(width, height, static_cast<uint32_t*>(pixels->base_), pixels);
}

}  // namespace platform
