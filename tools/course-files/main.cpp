// Makes the sample school's lesson files into a folder: two PDFs of different pages (drawn
// with cairo) and a picture for each, the courseware that school-sim serves under
// "files/course/"; the 12-page reading lesson with its links, and the 50-page document of the
// PDF benchmark. Nothing binary is kept in the source tree.
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kPageWidth = 595, kPageHeight = 842;   // A4 in points

void drawPage(cairo_t* cr, const std::string& heading, int page, double red, double green, double blue)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, red, green, blue);
    cairo_rectangle(cr, 40, 40, kPageWidth - 80, 120);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 26);
    cairo_move_to(cr, 60, 240);
    cairo_show_text(cr, (heading + " - page " + std::to_string(page)).c_str());
    for (int line = 0; line < 12; ++line) {
        cairo_rectangle(cr, 60, 300 + line * 40, (kPageWidth - 120) * (0.5 + 0.04 * ((line * 7 + page) % 12)), 12);
        cairo_fill(cr);
    }
}

bool writePdf(const std::string& path, const std::string& heading, int pages, double r, double g, double b)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageWidth, kPageHeight);
    cairo_t* cr = cairo_create(surface);
    for (int page = 1; page <= pages; ++page) {
        drawPage(cr, heading, page, r, g, b);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

bool writePng(const std::string& path, const std::string& heading, double r, double g, double b)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 300);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 400 / kPageWidth, 300 / kPageHeight);
    drawPage(cr, heading, 1, r, g, b);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// A page of the reading lesson: Chinese text, shapes, and on page 1 a link out and a link to
// page 3 (both in the bottom half, clear of the edge strips that turn pages).
void drawReadingPage(cairo_t* cr, int page, int pages)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.85, 0.2, 0.1);
    cairo_rectangle(cr, 40, 40, kPageWidth - 80, 100);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.8);
    cairo_arc(cr, kPageWidth / 2, 300, 60 + 5 * page, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "Noto Sans CJK SC", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 28);
    cairo_move_to(cr, 60, 460);
    cairo_show_text(cr, ("函数与极限 第" + std::to_string(page) + "页，共" + std::to_string(pages) + "页").c_str());
    // Page 3 is reached through a named destination: this cairo writes a link to a later page
    // number with no target at all.
    if (page == 3) {
        cairo_tag_begin(cr, CAIRO_TAG_DEST, "name='page-3'");
        cairo_tag_end(cr, CAIRO_TAG_DEST);
    }
    if (page != 1) return;
    cairo_set_font_size(cr, 24);
    cairo_tag_begin(cr, CAIRO_TAG_LINK, "uri='https://example.com/lesson'");
    cairo_move_to(cr, 120, 600);
    cairo_show_text(cr, "课程网站 https://example.com/lesson");
    cairo_tag_end(cr, CAIRO_TAG_LINK);
    cairo_tag_begin(cr, CAIRO_TAG_LINK, "dest='page-3'");
    cairo_move_to(cr, 120, 700);
    cairo_show_text(cr, "转到第3页");
    cairo_tag_end(cr, CAIRO_TAG_LINK);
}

bool writeReadingLesson(const std::string& path, int pages)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageWidth, kPageHeight);
    cairo_t* cr = cairo_create(surface);
    for (int page = 1; page <= pages; ++page) {
        drawReadingPage(cr, page, pages);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// The benchmark's document: A4 landscape pages of text and shapes.
bool writeBenchDocument(const std::string& path, int pages)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageHeight, kPageWidth);
    cairo_t* cr = cairo_create(surface);
    for (int page = 1; page <= pages; ++page) {
        cairo_save(cr);
        cairo_translate(cr, kPageHeight, 0);
        cairo_rotate(cr, M_PI / 2);
        drawPage(cr, "Benchmark", page, 0.1 * (page % 10), 0.5, 0.3);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: course-files FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    bool ok = writePdf(folder + "/lesson-1.pdf", "Functions and limits", 3, 0.23, 0.64, 0.16) &&
              writePdf(folder + "/lesson-2.pdf", "Derivatives", 2, 0.0, 0.69, 0.97) &&
              writePng(folder + "/board-1.png", "Functions and limits", 0.23, 0.64, 0.16) &&
              writePng(folder + "/board-2.png", "Derivatives", 0.0, 0.69, 0.97) &&
              writeReadingLesson(folder + "/reading-12.pdf", 12) && writeBenchDocument(folder + "/bench-50.pdf", 50);
    if (!ok) std::fprintf(stderr, "course-files: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
