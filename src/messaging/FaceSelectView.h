#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

class FaceSelectHost;

// The emoji keyboard: the first page of faces (the table's first twenty) and its delete cell.
// A tapped face goes to the host's chooseFace with its token, the delete cell to its delFace.
class FaceSelectView : public platform::View {
public:
    explicit FaceSelectView(platform::Rect frame);

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kFacesPerPage = 20;
    static constexpr int kColumns = 7;
    static constexpr double kCellHeight = 45;

    static std::string FACE();
    static std::string DELETE();

    // The host is not owned.
    void setMainCtrl(FaceSelectHost* host) { mainCtrl_ = host; }
    void loadContent();

    void handleUISignal_FaceSelectView(platform::UISignal& signal);

private:
    void addCell(int index, const std::string& image, const std::string& signal, platform::Value object);

    FaceSelectHost* mainCtrl_ = nullptr;
};
