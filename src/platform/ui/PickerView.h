#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Label;
class PickerView;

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
// below; a tap on a neighbour turns the wheel to it and reports the choice.
class PickerView : public View {
public:
    PickerView();
    explicit PickerView(Rect frame);

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    static constexpr double kHeight = 216;
    static constexpr double kRowHeight = 36;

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
    std::string stateText() const override { return "row=" + std::to_string(selected_); }

    void draw(Painter& painter, Rect dirty) override;

protected:
    virtual void didChooseRow(int row);

private:
    WeakRef<PickerViewDataSource> dataSource_;
    WeakRef<PickerViewDelegate> delegate_;
    int rows_ = 0;
    int selected_ = 0;
    bool showsIndicator_ = false;
    std::vector<std::shared_ptr<Label>> labels_;
};

}  // namespace platform
