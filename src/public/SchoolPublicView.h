#pragma once

#include "public/PublicPane.h"

// The school's public accounts. For now an empty white pane that the tab refreshes when shown.
class SchoolPublicView : public PublicPane {
public:
    using PublicPane::PublicPane;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }
};
