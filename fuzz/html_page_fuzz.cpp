// Page bytes from a server, in whatever charset they declare, through the web view's engine.
#include "GrowingMutator.h"
#include "WebPageRun.h"

#include "platform/web/PageCharset.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The header's charset, when there is one, weighs before the page's own <meta>.
    const char* contentType = input.PickValueInArray(
        {"text/html", "text/html; charset=UTF-8", "text/html; charset=gbk", "text/html; charset=GB18030"});
    std::string bytes = input.ConsumeRemainingBytesAsString();
    std::string html = platform::pageTextAsUtf8(std::move(bytes), contentType);
    WebPageRun::run(html, {});
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    return GrowingMutator::mutate(data, size, maxSize, seed, GrowingMutator::Kind::Html);
}
