#pragma once

#include "platform/ui/View.h"

class PublicBoard;

// A pane of the public-accounts tab: built once, given its board, refreshed when its segment is
// chosen again, and giving up the keyboard when another segment is.
class PublicPane : public platform::View {
public:
    explicit PublicPane(platform::Rect frame);

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    virtual void loadContent() {}
    virtual void refresh() {}
    virtual void hideKeyboard();
    void setPublicBoard(PublicBoard* board);
    PublicBoard* publicBoard() const;

private:
    platform::WeakRef<PublicBoard> publicBoard_;
};
