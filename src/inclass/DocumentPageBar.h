#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

class DocumentPageBarDelegate;

// The document's own page bar along the bottom of its screen: its width stands for the pages
// in order, and a touch that ends on it picks the page under the finger.
class DocumentPageBar : public platform::View {
public:
    static constexpr double kHeight = 48;

    // As wide as the frame, kHeight high, its bottom at the frame's.
    DocumentPageBar(platform::Rect frame, int pageCount, DocumentPageBarDelegate* delegate);

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    DocumentPageBarDelegate* delegate() const { return delegate_.get(); }
    // The page at a distance from the bar's left edge.
    int pageAt(double x) const;

    void touchesBegan(const platform::Touch& touch) override;
    void touchesEnded(const platform::Touch& touch) override;

private:
    int pageCount_;
    platform::WeakRef<DocumentPageBarDelegate> delegate_;
};
