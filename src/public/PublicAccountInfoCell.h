#pragma once

#include "public/PublicMsgCell.h"

#include <memory>
#include <string>

class PublicAccountInfoListBoard;

// One message of one account's list: its time over the shared message body, the pictures
// right below the text; the list's title names the account.
class PublicAccountInfoCell : public PublicMsgCell {
public:
    using PublicMsgCell::PublicMsgCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kContentWidth = 270;
    static constexpr double kContentTop = 28;

    static std::string PHOTO_FULL();

    void initSelf();
    void setBoard(PublicAccountInfoListBoard* board);
    void load() override;

    void handleUISignal_PublicAccountInfoCell(platform::UISignal& signal);

    platform::Label* labelTime() const { return labelTime_.get(); }

private:
    std::shared_ptr<platform::Label> labelTime_;
    platform::WeakRef<PublicAccountInfoListBoard> board_;
};
