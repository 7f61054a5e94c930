#pragma once

#include <memory>

namespace platform {
class Value;
}

class SubjectFilterOwner;

// What the subject filter asks of its subject picker, a screen made by identifier: the
// catalogue's subjects to list and the owner a chosen subject goes to.
class SubjectPicker {
public:
    virtual ~SubjectPicker() = default;
    virtual void setArrayAcademy(const platform::Value& list) = 0;
    virtual void setMainCtrl(std::shared_ptr<SubjectFilterOwner> owner) = 0;
};
