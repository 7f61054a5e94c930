#pragma once

#include "campus/CampusHarness.h"

#include "core/shell/MainInterface.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

// The personal centre's screens: the interface resource in place, the sample teacher signed in
// with a name and a picture, and a first screen on the main stack for the gold screens to be
// pushed over (as the menu pushes the centre).
class GoldHarness : public CampusHarness {
protected:
    static constexpr const char* kNickName = "张老师";
    static constexpr const char* kPicturePath = "files/people/7.png";

    void SetUp() override
    {
        CampusHarness::SetUp();
        MainInterface::registerScreens();
        LoginStore::replaceOwnRecord(platform::Value::dict({{"id", kUserId},
                                                            {"sessionId", kSessionId},
                                                            {"nickName", kNickName},
                                                            {"picUrl", sim().baseUrl() + kPicturePath}}));
        first_ = platform::make<platform::ViewController>();
        stack_ = showScreen(first_);
    }
    void TearDown() override
    {
        CampusHarness::TearDown();
        platform::InterfaceResource::main().clear();
    }

    // Pushes the screen without the slide and lays the window out.
    template <class T>
    std::shared_ptr<T> push(std::shared_ptr<T> screen)
    {
        stack_->push(screen, false);
        platform::Window::layoutAll();
        return screen;
    }

    template <class Cell>
    static std::vector<Cell*> rows(platform::TableView& table)
    {
        platform::Window::layoutAll();
        std::vector<Cell*> out;
        for (int row = 0; row < table.numberOfRows(0); ++row)
            if (auto* cell = dynamic_cast<Cell*>(table.cellForRow({0, row}))) out.push_back(cell);
        return out;
    }

    std::shared_ptr<platform::ViewController> first_;
    platform::BoardStack* stack_ = nullptr;
};
