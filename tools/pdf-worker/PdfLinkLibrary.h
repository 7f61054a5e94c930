#pragma once

#include <poppler.h>

namespace platform {

// The PDF library's link reader (its GLib interface, which brings GLib, GIO and cairo with it),
// loaded when a page's links are first asked for rather than as the worker starts: loading it
// took longer than a page's drawing leaves for the worker's start, and most workers draw only.
class PdfLinkLibrary {
public:
    // The loaded functions; null when the library cannot be loaded.
    static const PdfLinkLibrary* get();

    decltype(&g_filename_to_uri) filenameToUri = nullptr;
    decltype(&g_free) free = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_list_last) listLast = nullptr;
    decltype(&poppler_document_new_from_file) documentNewFromFile = nullptr;
    decltype(&poppler_document_get_page) documentGetPage = nullptr;
    decltype(&poppler_document_find_dest) documentFindDest = nullptr;
    decltype(&poppler_dest_free) destFree = nullptr;
    decltype(&poppler_page_get_size) pageGetSize = nullptr;
    decltype(&poppler_page_get_link_mapping) pageGetLinkMapping = nullptr;
    decltype(&poppler_page_free_link_mapping) pageFreeLinkMapping = nullptr;

private:
    PdfLinkLibrary() = default;
    bool load();
};

}  // namespace platform
