// A downloaded PDF file: opened, measured, its first page drawn whole and in a tile, and its
// links read.
#include "FuzzEnvironment.h"
#include "SizeMutator.h"

#include "platform/media/PdfDocument.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path =
        FuzzEnvironment::shared().writeInput(std::string_view(reinterpret_cast<const char*>(data), size), "input.pdf");
    if (auto document = platform::PdfDocument::open(path)) {
        (void)document->pageCount();
        (void)document->pageSize(0);
        (void)document->renderPage(0, 200);
        (void)document->renderPicture(0, 120, 0);
        (void)document->renderTile(0, 2, platform::Rect{0, 512, 512, 512});
        (void)document->pageLinks(0);
        document->setPageNumber(document->pageCount());
    }
    FuzzEnvironment::resetLoop();
    return 0;
}

namespace {

// Gives a page box (or the unit its points are counted in) other numbers: pages of a few
// points by tens of thousands, of none, of negative size.
size_t growPageSize(uint8_t* data, size_t size, size_t maxSize, std::mt19937& random)
{
    static const char* const kBoxes[] = {"/MediaBox", "/CropBox", "/UserUnit"};
    const std::string_view box = kBoxes[random() % 3];
    const std::vector<size_t> found = sizemutator::find(data, size, box);
    if (found.empty()) return 0;
    const size_t at = found[random() % found.size()] + box.size();
    const auto number = [&] { return std::to_string(sizemutator::pickSize(random) % 200001); };
    const std::string numbers = box == "/UserUnit" ? " " + number() : " [0 0 " + number() + " " + number() + "]";
    return sizemutator::replaceRun(data, size, maxSize, at, " [].-0123456789", numbers);
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    return sizemutator::mutate(data, size, maxSize, seed, growPageSize);
}
