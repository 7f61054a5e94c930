#include "platform/media/pdf/PdfSharedPixels.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

// The picture over `bytes` mapped at `base`, unmapping them when it goes.
OffscreenPictureRef pictureOver(void* base, size_t bytes, int width, int height)
{
    std::shared_ptr<void> mapping(base, [bytes](void* at) { ::munmap(at, bytes); });
    return std::make_shared<OffscreenPicture>(width, height, static_cast<uint32_t*>(base), std::move(mapping));
}

size_t bytesOf(int width, int height) { return static_cast<size_t>(width) * static_cast<size_t>(height) * 4; }

}  // namespace

int PdfSharedPixels::reserve(int width, int height)
{
    if (width < 1 || height < 1) return -1;
    const int memory = ::memfd_create("pdf-page", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memory < 0) return -1;
    if (::fallocate(memory, 0, 0, static_cast<off_t>(bytesOf(width, height))) != 0) {
        ::close(memory);
        return -1;
    }
    return memory;
}

PdfSharedPixels::Drawing PdfSharedPixels::create(int width, int height, int reserved)
{
    if (width < 1 || height < 1) {
        if (reserved >= 0) ::close(reserved);
        return {};
    }
    const size_t bytes = bytesOf(width, height);
    struct stat status{};
    if (reserved >= 0 && (::fstat(reserved, &status) != 0 || static_cast<unsigned long long>(status.st_size) != bytes)) {
        ::close(reserved);
        reserved = -1;
    }
    const int memory = reserved >= 0 ? reserved : ::memfd_create("pdf-page", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memory < 0) return {};
    void* base = reserved >= 0 || ::ftruncate(memory, static_cast<off_t>(bytes)) == 0
                     ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, memory, 0)
                     : MAP_FAILED;
    if (base == MAP_FAILED) {
        ::close(memory);
        return {};
    }
    return {pictureOver(base, bytes, width, height), memory};
}

bool PdfSharedPixels::seal(int memory) { return ::fcntl(memory, F_ADD_SEALS, kSeals) == 0; }

OffscreenPictureRef PdfSharedPixels::map(int memory, int width, int height)
{
    if (width < 1 || height < 1) return nullptr;
    const size_t bytes = bytesOf(width, height);
    const int seals = ::fcntl(memory, F_GET_SEALS);
    struct stat status{};
    if (seals < 0 || (seals & kSeals) != kSeals || ::fstat(memory, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<unsigned long long>(status.st_size) != bytes)
        return nullptr;
    void* base = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, memory, 0);
    if (base == MAP_FAILED) return nullptr;
    // The pixels are read whole: mapped in one call rather than a fault every few pages (read
    // only, so no page is copied; a system without the call faults them in as they are read).
    ::madvise(base, bytes, MADV_POPULATE_READ);
    return pictureOver(base, bytes, width, height);
}

}  // namespace platform
