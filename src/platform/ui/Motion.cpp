#include "platform/ui/Motion.h"

namespace platform {

namespace {

// Moves live on the main run loop only.
int moving = 0;

}  // namespace

Motion::Motion() { ++moving; }

Motion::~Motion() { --moving; }

int Motion::underWay() { return moving; }

}  // namespace platform
