#pragma once

#include "public/PublicPane.h"

// The application for a new public account. For now an empty white pane.
class CreateAccountView : public PublicPane {
public:
    using PublicPane::PublicPane;

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }
};
