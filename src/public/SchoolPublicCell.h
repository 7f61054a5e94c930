#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

class BaseButton;
namespace platform {
class ImageView;
class Label;
}  // namespace platform

// One school account: logo, name, introduction and, at the right end, the publish button of
// the owner or the follow or unfollow button of everyone else (none for others on type 2).
class SchoolPublicCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void initSelf();
    void setDictPublic(platform::Value record) { dictPublic_ = std::move(record); }
    const platform::Value& dictPublic() const { return dictPublic_; }
    // Shows the record; a reused cell keeps nothing of the one before.
    void load() override;

    platform::ImageView* avatar() const;
    platform::Label* title() const;
    platform::Label* description() const;
    BaseButton* labelStatus() const { return labelStatus_.get(); }

    // Whether the signed-in user made the account (ids compared as whole numbers).
    static bool ownedByUser(const platform::Value& record);

private:
    void loadButton();

    std::shared_ptr<platform::ImageView> avatar_;
    std::shared_ptr<platform::Label> title_, description_;
    std::shared_ptr<BaseButton> labelStatus_;
    platform::Value dictPublic_;
};
