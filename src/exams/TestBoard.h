#pragma once

#include "exams/BankBoard.h"

// The test bank, tab 3 of the in-class screen, made from "Main". A tapped test opens its
// run screen.
class TestBoard : public BankBoard {
public:
    TestBoard();

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static const BankKind kKind;
    static constexpr int kTagExpand = 9530;
    static constexpr const char* kExpandPath = "app/tag/get_tag.action";

    // A folder's own list, asked for when this signal comes; nothing sends it, folders open by
    // their header.
    static std::string EXPAND();
    void handleUISignal_TestBoard(platform::UISignal& signal);

protected:
    std::shared_ptr<platform::ViewController> detailScreenFor(const platform::Value& record) override;
};
