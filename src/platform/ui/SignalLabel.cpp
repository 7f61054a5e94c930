/*
 * Registers class info named SignalLabel, with Label as its base.
 */
#include "platform/ui/SignalLabel.h"

namespace platform {

const ClassInfo& SignalLabel::classInfo()
{
    static const ClassInfo info("SignalLabel", &Label::classInfo());
    return info;
}

}  // namespace platform
