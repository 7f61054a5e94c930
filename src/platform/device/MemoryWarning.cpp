/*
 * Posts the low-memory notice on the shared notice center.
 */
#include "platform/device/MemoryWarning.h"

#include "platform/base/NoticeCenter.h"

namespace platform {

void MemoryWarning::raise() { NoticeCenter::shared().post(kNotice); }

}  // namespace platform
