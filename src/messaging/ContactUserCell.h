#pragma once

#include "messaging/ContactCell.h"

// A row of the colleagues panel and of the search results, with a mark for the friendship:
// "add1" not a friend, "added" a friend. A teacher's own colleagues show no mark.
class ContactUserCell : public ContactCell {
public:
    using ContactCell::ContactCell;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setIsSearch(bool isSearch) { isSearch_ = isSearch; }
    bool isSearch() const { return isSearch_; }

    void initSelf() override;
    void load() override;

    platform::SignalImageView* icon() const { return icon_.get(); }
    // The mark's picture for a friendship state; empty: no mark.
    static std::string markFor(const platform::Value& friendStatus);

private:
    bool isSearch_ = false;
    std::shared_ptr<platform::SignalImageView> icon_;
};
