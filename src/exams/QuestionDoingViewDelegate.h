#pragma once

// Told by the question's count-up overlay when its finish button is pressed.
class QuestionDoingViewDelegate {
public:
    virtual ~QuestionDoingViewDelegate() = default;
    virtual void didDoingFinished() = 0;
};
