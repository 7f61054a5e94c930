#pragma once

#include "core/BaseBoard.h"

#include <string>

// Tells the user that an SMS with the recovery steps was sent, with a "重新发送" link that does
// nothing. No screen opens it today.
class FindPasswordSuccessBoard : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string RESEND();

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_FindPasswordSuccessBoard(platform::UISignal& signal);

private:
    void loadContent();
};
