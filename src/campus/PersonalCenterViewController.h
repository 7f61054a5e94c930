#pragma once

#include "platform/ui/ViewController.h"

// The personal centre, a plain view controller pushed by the menu. For now a titled empty page;
// points, rankings and rules come with the people feature.
class PersonalCenterViewController : public platform::ViewController {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

protected:
    void viewDidLoad() override;
};
