#pragma once

#include "core/BaseBoard.h"

// The test history, made from "Main" and pushed by the menu. For now the navigation bar, its
// title and the back button; the history comes with the tests and questions feature.
class HistoryTestBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;
};
