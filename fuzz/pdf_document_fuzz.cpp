// A downloaded PDF file: opened, measured, its first page drawn and its links read.
#include "FuzzEnvironment.h"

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
        (void)document->pageLinks(0);
        document->setPageNumber(document->pageCount());
    }
    FuzzEnvironment::resetLoop();
    return 0;
}
