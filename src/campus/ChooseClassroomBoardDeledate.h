#pragma once

class DictClassroom;

// Told of the classroom tapped in the chooser's classroom list.
class ChooseClassroomBoardDeledate {
public:
    virtual ~ChooseClassroomBoardDeledate() = default;
    virtual void didSelectRowWithDictClass(const DictClassroom&) {}
};
