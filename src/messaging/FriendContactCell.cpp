/*
 * Registers the friends-panel row class under the contact cell, adding no behaviour.
 */
#include "messaging/FriendContactCell.h"

using namespace platform;

const ClassInfo& FriendContactCell::classInfo()
{
    static const ClassInfo info("FriendContactCell", &ContactCell::classInfo());
    return info;
}
