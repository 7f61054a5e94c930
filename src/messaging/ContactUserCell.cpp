/*
 * Adds a friendship mark at the right end of a contact row, chosen from the row's friendStatus and
 * hidden when no picture applies.
 */
#include "messaging/ContactUserCell.h"

#include "core/LoginStore.h"
#include "platform/ui/SignalImageView.h"

using namespace platform;

const ClassInfo& ContactUserCell::classInfo()
{
    static const ClassInfo info("ContactUserCell", &ContactCell::classInfo());
    return info;
}

void ContactUserCell::initSelf()
{
    ContactCell::initSelf();
    // A 50-point square at the right edge, placed from the cell's width at the time initSelf runs.
    icon_ = make<SignalImageView>(Rect{width() - 50, 0, 50, 50});
    icon_->setContentMode(ContentMode::Center);
    addSubview(icon_);
}

// A state other than 0 and 1 has no mark.
std::string ContactUserCell::markFor(const Value& friendStatus)
{
    switch (friendStatus.toInt()) {
    case 0: return "add1";
    case 1: return "added";
    default: return {};
    }
}

void ContactUserCell::load()
{
    ContactCell::load();
    if (!icon_) return;
    // Outside search results, a teacher sees no mark; otherwise the status decides, e.g. 1 gives
    // "added" and 5 gives an empty name, which hides the icon.
    std::string mark = LoginStore::isTeacher() && !isSearch_ ? std::string() : markFor(dictContact_["friendStatus"]);
    icon_->setHidden(mark.empty());
    if (!mark.empty()) icon_->setImageNamed(mark);
}
