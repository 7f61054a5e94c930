#pragma once

class DocumentPageBar;

// What the document's page bar asks of the screen that made it.
class DocumentPageBarDelegate {
public:
    virtual ~DocumentPageBarDelegate() = default;
    // A page picked on the bar, 1-based.
    virtual void documentPageBarPicked(DocumentPageBar& pageBar, int page) = 0;
};
