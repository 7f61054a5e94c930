/*
 * Declares a contact row cell whose record is set by setDictContact and drawn by load after
 * initSelf. Its fields are protected and initSelf is virtual, so subclasses can add their own
 * views.
 */
#pragma once

#include "platform/base/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

namespace platform {
class Label;
class SignalImageView;
}  // namespace platform

// A user in a contact list: the round avatar and the nickname.
class ContactCell : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // Also used by ContactListView as the height of every row.
    static constexpr double kRowHeight = 50;

    void setDictContact(platform::Value user) { dictContact_ = std::move(user); }
    const platform::Value& dictContact() const { return dictContact_; }

    virtual void initSelf();
    void load() override;

    platform::Label* nameLabel() const;

protected:
    platform::Value dictContact_;
    std::shared_ptr<platform::SignalImageView> avatar_;
    std::shared_ptr<platform::Label> name_;
};
