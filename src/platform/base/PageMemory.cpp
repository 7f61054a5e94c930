/*
 * Sets the two allocator thresholds once, guarded by a function-local static, however often this
 * is called.
 */
#include "platform/base/PageMemory.h"

#include <malloc.h>

namespace platform {

void keepPageMemory()
{
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 32 << 20);
        return true;
    }();
    (void)kept;
}

}  // namespace platform
