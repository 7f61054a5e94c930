// The classroom link's received bytes: the stream cut into chunks at points the input picks,
// each chunk handed to SocketData as the link delivers it (read for busy codes).
#include "FuzzEnvironment.h"

#include "core/SocketData.h"
#include "platform/ui/AlertView.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::shared();
    FuzzedDataProvider input(data, size);
    SocketData& socketData = SocketData::sharedInstance();
    const size_t before = socketData.receivedChunkCount();
    platform::TcpLink link{std::weak_ptr<platform::TcpLinkDelegate>()};
    size_t chunks = 0;
    while (input.remaining_bytes() > 0) {
        size_t length = input.ConsumeIntegralInRange<size_t>(1, 512);
        socketData.tcpLinkDidRead(link, input.ConsumeBytesAsString(length), 0);
        ++chunks;
    }
    if (socketData.receivedChunkCount() != before + chunks) std::abort();
    platform::AlertView::dismissAll();
    SocketData::resetSharedInstance();
    FuzzEnvironment::resetLoop();
    return 0;
}
