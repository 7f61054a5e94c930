#pragma once

#include "core/BaseBoard.h"

// The timetable, tab 0 of the main screen. For now the navigation bar with its title and the
// menu button; the date strip and the day's lessons come with the timetable feature.
class ClassRoomBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;
};
