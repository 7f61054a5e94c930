#pragma once

#include "public/PublicMsgCell.h"

#include <memory>
#include <string>

class PublicBoard;

// One message of the public-account feed: the account's logo, name and time over the shared
// message body; a picture goes to the board.
class PublicInfoCell : public PublicMsgCell {
public:
    using PublicMsgCell::PublicMsgCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr double kContentWidth = 240;
    static constexpr double kContentTop = 43;

    static std::string PHOTO_FULL();

    void initSelf();
    void setBoard(PublicBoard* board);
    // Shows the record; nothing of an earlier one stays (a row not yet built is left alone).
    void load() override;

    void handleUISignal_PublicInfoCell(platform::UISignal& signal);

    platform::ImageView* avatar() const;
    platform::Label* labelName() const { return labelName_.get(); }
    platform::Label* labelTime() const { return labelTime_.get(); }

private:
    void loadHead();

    std::shared_ptr<platform::SignalImageView> avatar_;
    std::shared_ptr<platform::Label> labelName_, labelTime_;
    platform::WeakRef<PublicBoard> board_;
};
