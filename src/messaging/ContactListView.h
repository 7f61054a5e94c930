#pragma once

#include "platform/ui/View.h"

// What the user centre asks of its two contact panels: build once, refresh when chosen again,
// and give up the search keyboard when another segment is chosen. The lists themselves come
// with the contacts feature.
class ContactListView : public platform::View {
public:
    using View::View;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    virtual void loadContent() {}
    virtual void refresh() {}
    virtual void hideKeyboard();
};
