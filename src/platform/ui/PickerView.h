#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Label;
class PickerView;
class Timer;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponents(PickerView&) { return 1; }
    virtual int numberOfRows(PickerView&, int component) = 0;
    virtual std::string titleForRow(PickerView&, int row, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

// A wheel of one column: the chosen row sits in the middle with its neighbours above and
// below. A tap on a neighbour turns the wheel to it; a drag turns it with the finger and, let
// go, it settles on the row nearest the middle; a notch of the mouse wheel turns it one row and
// it settles once the notches stop. Each settling on another row reports the choice once.
class PickerView : public View {
public:
    PickerView();
    explicit PickerView(Rect frame);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kHeight = 216;
    static constexpr double kRowHeight = 36;
    // How long the wheel waits after a notch of the mouse wheel before it reports its row.
    static constexpr double kWheelRestSeconds = 0.3;

    void setDataSource(PickerViewDataSource* source) { dataSource_ = source; reloadAllComponents(); }
    void setDelegate(PickerViewDelegate* delegate) { delegate_ = delegate; }
    void reloadAllComponents();
    int numberOfRows(int component = 0);
    int selectedRow(int component = 0) const { return component == 0 ? selected_ : -1; }
    // Programmatic choice: reports nothing.
    void selectRow(int row, int component = 0, bool animated = false);
    void setShowsSelectionIndicator(bool shows) { showsIndicator_ = shows; }

    void layoutSubviews() override;
    void touchesEnded(const Touch& touch) override;
    View* dragTargetFor(Point delta) override;
    void dragBegan(Point screen) override;
    void dragMoved(Point screen) override;
    void dragEnded(Point screen) override;
    bool wheelTurned(Point notches) override;
    std::string stateText() const override { return "row=" + std::to_string(selected_); }

    void draw(Painter& painter, Rect dirty) override;

protected:
    virtual void didChooseRow(int row);

private:
    WeakRef<PickerViewDataSource> dataSource_;
    WeakRef<PickerViewDelegate> delegate_;
    int rows_ = 0;
    int selected_ = 0;
    // The row last reported, or chosen in code: a settling elsewhere reports the new one.
    int reported_ = 0;
    bool showsIndicator_ = false;
    std::vector<std::shared_ptr<Label>> labels_;
    // How far the wheel has turned from its first row, in points (a row is kRowHeight).
    double turn_ = 0;
    bool dragging_ = false;
    Point dragStart_;
    double turnAtDragStart_ = 0;
    std::shared_ptr<Timer> wheelRest_;

    int nearestRow() const;
    void turnTo(double turn);
    void settle();
};

}  // namespace platform
