/*
 * Clears the process's dumpable flag through prctl; true only on success.
 */
#include "platform/device/ProcessPrivacy.h"

#include <sys/prctl.h>

namespace platform {

bool ProcessPrivacy::apply() { return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0; }

}  // namespace platform
