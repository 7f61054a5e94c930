/*
 * Loads the PDF library's GLib link interface at run time and binds each function it needs, by
 * name, into the members of one PdfLinkLibrary. get() builds that object once through a static
 * initialiser, so concurrent first calls wait on a single load. A failed load is kept as null and
 * is never tried again. load() also sends the library's log messages to the debug log.
 */
#include "pdf-worker/PdfLinkLibrary.h"

#include "platform/base/Log.h"

#include <dlfcn.h>

namespace platform {

namespace {

template <typename Function>
bool find(void* library, const char* name, Function& function)
{
    // dlsym gives a void*, which is cast to the member's function pointer type; null means the
    // name is absent.
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

}  // namespace

const PdfLinkLibrary* PdfLinkLibrary::get()
{
    // Loaded once, and kept for the process's life (the worker is one document's).
    static const PdfLinkLibrary* const loaded = [] {
        auto* library = new PdfLinkLibrary;
        if (library->load()) return static_cast<const PdfLinkLibrary*>(library);
        delete library;
        return static_cast<const PdfLinkLibrary*>(nullptr);
    }();
    return loaded;
}

bool PdfLinkLibrary::load()
{
    // RTLD_NOW resolves every symbol as the library loads, so a missing dependency fails here
    // rather than at a later call.
    void* library = ::dlopen("libpoppler-glib.so.8", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        debugLog("pdf: cannot load the link reader: %s\n", ::dlerror());
        return false;
    }
    // Needed only for the one call below, so it is a local rather than a member.
    decltype(&g_log_set_handler) setLogHandler = nullptr;
    // The && chain stops at the first missing name, leaving later members null; get() then deletes
    // the object, so no half-bound library is handed out.
    const bool found = find(library, "g_log_set_handler", setLogHandler) &&
                       find(library, "g_filename_to_uri", filenameToUri) && find(library, "g_free", free) &&
                       find(library, "g_object_unref", objectUnref) && find(library, "g_list_last", listLast) &&
                       find(library, "poppler_document_new_from_file", documentNewFromFile) &&
                       find(library, "poppler_document_get_page", documentGetPage) &&
                       find(library, "poppler_document_find_dest", documentFindDest) &&
                       find(library, "poppler_dest_free", destFree) &&
                       find(library, "poppler_page_get_size", pageGetSize) &&
                       find(library, "poppler_page_get_link_mapping", pageGetLinkMapping) &&
                       find(library, "poppler_page_free_link_mapping", pageFreeLinkMapping);
    if (!found) {
        debugLog("pdf: the link reader lacks a function\n");
        return false;
    }
    // A file that is no PDF is an answer here, not an error for the terminal.
    setLogHandler("Poppler", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                  [](const gchar*, GLogLevelFlags, const gchar* message, gpointer) { debugLog("pdf: %s\n", message); },
                  nullptr);
    return true;
}

}  // namespace platform
