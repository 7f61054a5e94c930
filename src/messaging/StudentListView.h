#pragma once

#include "messaging/ContactListView.h"

// The user centre's friends or students panel.
class StudentListView : public ContactListView {
public:
    using ContactListView::ContactListView;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }
};
