#pragma once

#include "core/BaseBoard.h"

// The confirmation of an accepted application: a picture and the back button.
class PublicCreateSuccessBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
};
