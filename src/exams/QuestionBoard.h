#pragma once

#include "exams/BankBoard.h"

// The question bank, tab 1 of the in-class screen, made from "Main". A tapped question opens
// its run screen.
class QuestionBoard : public BankBoard {
public:
    QuestionBoard();

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static const BankKind kKind;

protected:
    std::shared_ptr<platform::ViewController> detailScreenFor(const platform::Value& record) override;
};
