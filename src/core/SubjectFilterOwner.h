#pragma once

#include "platform/base/Value.h"

// A screen whose school pane carries the subject filter: it lists the school's material for
// the chosen subject and sub-subject, and receives the subject picker's choice.
class SubjectFilterOwner {
public:
    virtual ~SubjectFilterOwner() = default;
    // The school-list request, with the filter's priSubject and subSubject.
    virtual void getSchoolData() = 0;
    // A sub-subject was tapped; its school list is asked for next.
    virtual void subSubjectChosen() {}
    // Empties the school list and shows it empty at once.
    virtual void clearSchoolList() = 0;
    // The picker button's action: opens the picker with this owner as its receiver.
    virtual void touchSchoolBtn() = 0;
    // The picker's choice, a catalogue entry; called after the picker has popped back.
    virtual void selAcademy(const platform::Value& record) = 0;
};
