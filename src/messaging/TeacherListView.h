#pragma once

#include "messaging/ContactListView.h"

// The user centre's teachers or colleagues panel.
class TeacherListView : public ContactListView {
public:
    using ContactListView::ContactListView;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }
};
