#include "platform/ui/TextEditor.h"

#include "platform/base/Utf16.h"

namespace platform {

void TextEditor::setText(std::string text)
{
    text_ = std::move(text);
    selection_.collapse(utf16Length(text_));
}

void TextEditor::type(const std::string& typed)
{
    const TextSelection::Range replaced = selection_.range();
    const size_t kept = utf16Length(text_) - replaced.length;
    const std::string fits = maxLength_ > 0 ? utf16Prefix(typed, maxLength_ > kept ? maxLength_ - kept : 0) : typed;
    if (!fits.empty()) change_(replaced.location, replaced.length, fits);
}

void TextEditor::erase(TextSelection::Range gone)
{
    if (gone.length > 0) change_(gone.location, gone.length, "");
}

void TextEditor::replace(size_t location, size_t length, const std::string& replacement)
{
    const size_t from = utf16ToByteOffset(text_, location);
    const size_t to = utf16ToByteOffset(text_, location + length);
    text_ = text_.substr(0, from) + replacement + text_.substr(to);
    selection_.collapse(location + utf16Length(replacement));
}

}  // namespace platform
