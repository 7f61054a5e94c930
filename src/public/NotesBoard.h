#pragma once

#include "core/BaseBoard.h"

// The school notices, tab 1 of the main screen. For now the navigation bar and its title; the
// list of notices comes with the notices feature.
class NotesBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;
};
