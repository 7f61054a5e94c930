#pragma once

#include "core/CVScrollPageViewController.h"
#include "platform/ui/Control.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

#include "core/FaceSelectHost.h"

// The emoji keyboard: three pages of 7 × 3 cells, twenty faces and a delete cell each. A face
// cell carries the number of its picture ("face_N"); pressed, it reports to the host the table
// token whose picture is "face_N.png", and a delete cell reports delFace. Hosts own the panel
// and build it once (setMainCtrl, then loadContent).
class FaceSelectView : public platform::View, public CVScrollPageViewDeleage {
public:
    explicit FaceSelectView(platform::Rect frame);

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kPages = 3;
    static constexpr int kColumns = 7;
    static constexpr int kRows = 3;
    static constexpr int kFacesPerPage = 20;
    static constexpr double kRowStep = 40;
    static constexpr double kPageControlTop = 140;

    static std::string FACE();
    static std::string DELETE();

    // The host is held weakly: it owns the panel.
    void setMainCtrl(FaceSelectHost* host) { mainCtrl_ = host; }
    // A host whose delete cells do nothing (the chat's grid).
    void setDeleteEnabled(bool enabled) { deleteEnabled_ = enabled; }
    void loadContent();
    CVScrollPageViewController* facePageCtrl() const { return facePageCtrl_.get(); }

    // The number a cell carries, page by page and row by row; 0 for the delete cell.
    static int cellTag(int page, int column, int row);
    // The token of the table whose picture is "face_N.png" (the last one in the table's order);
    // empty when none is.
    static std::string tokenForTag(int tag);

    std::shared_ptr<platform::View> scrollPageViewViewForPageAtIndex(CVScrollPageViewController& container,
                                                                      size_t index) override;

    void handleUISignal_FaceSelectView(platform::UISignal& signal);
    void sendFromPanel(platform::Control& cell, const std::string& name, const platform::Value& object);

private:
    platform::WeakRef<FaceSelectHost> mainCtrl_;
    std::shared_ptr<CVScrollPageViewController> facePageCtrl_;
    bool deleteEnabled_ = true;
};
