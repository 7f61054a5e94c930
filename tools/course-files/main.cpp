// Makes the sample school's lesson files into a folder: two PDFs of different pages (drawn
// with cairo) and a picture for each, the courseware that school-sim serves under
// "files/course/". Nothing binary is kept in the source tree.
#include <cairo-pdf.h>
#include <cairo.h>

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
              writePng(folder + "/board-2.png", "Derivatives", 0.0, 0.69, 0.97);
    if (!ok) std::fprintf(stderr, "course-files: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
