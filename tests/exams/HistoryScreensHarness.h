#pragma once

#include "support/AppHarness.h"

#include "core/shell/MainBoard.h"
#include "platform/base/Value.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The signed-in application with the history screens opened on the main stack as their
// openers open them: made from "Main", given their input, pushed.
class HistoryScreensHarness : public AppHarness {
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        signIn();
        startApp();
    }

    platform::BoardStack& mainStack() const { return *MainBoard::sharedInstance()->stack(); }

    template <class T>
    T& open(const char* identifier, const std::function<void(T&)>& input = {})
    {
        auto screen = platform::InterfaceResource::main().instantiate<T>(identifier);
        EXPECT_NE(screen, nullptr) << identifier;
        if (input) input(*screen);
        mainStack().push(screen, false);
        platform::Window::layoutAll();
        return *screen;
    }

    // Back to the main screen once its timetable has its day again (that reply takes any tip
    // away), no tip or alert left over.
    void closeAll()
    {
        mainStack().popToFirst(false);
        EXPECT_TRUE(pumpUntil([&] { return tipText() != "正在加载" && repliesHandled(); }));
        platform::ToastCenter::shared().dismiss();
        while (shownAlert()) pressAlertButton(alertButtons().front());
    }

    struct Shown {
        std::string text;
        platform::Rect frame;
        platform::Color color;
        double size = 0;
    };

    // The labels of a view's tree, depth first.
    static std::vector<Shown> labelsIn(const platform::View& view)
    {
        std::vector<Shown> shown;
        collect(view, shown);
        return shown;
    }
    static std::vector<std::string> textsIn(const platform::View& view)
    {
        std::vector<std::string> texts;
        for (const Shown& s : labelsIn(view))
            if (!s.text.empty()) texts.push_back(s.text);
        return texts;
    }

private:
    static void collect(const platform::View& view, std::vector<Shown>& shown)
    {
        if (auto* label = dynamic_cast<const platform::Label*>(&view))
            shown.push_back({label->text(), label->frame(), label->textColor(), label->font().size});
        for (const auto& sub : view.subviews()) collect(*sub, shown);
    }
};
