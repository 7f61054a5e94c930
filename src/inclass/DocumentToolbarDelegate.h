#pragma once

class DocumentToolbar;

// What the document's toolbar asks of the screen that made it.
class DocumentToolbarDelegate {
public:
    virtual ~DocumentToolbarDelegate() = default;
    // The close button: the screen is to close the document.
    virtual void documentToolbarClose(DocumentToolbar& toolbar) = 0;
};
