// Draws sample photos (a sky, a sun and hills, each picture in colours of its own) as PNG files:
// the pictures of the sample school's notes that school-sim serves under "files/notes/", and
// the demo's pictures folder, which the photo picker offers. Nothing binary is kept in the
// source tree.
//
//   note-pictures FOLDER PREFIX COUNT WIDTHxHEIGHT   writes FOLDER/PREFIX-1.png .. PREFIX-COUNT.png
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

void drawPhoto(cairo_t* cr, int width, int height, int number)
{
    const double hue = std::fmod(number * 0.37, 1.0);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.3 + 0.4 * hue, 0.6, 0.95 - 0.3 * hue);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.95, 0.9, 0.8);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    cairo_set_source_rgb(cr, 1, 0.8, 0.2);
    cairo_arc(cr, width * (0.2 + 0.6 * hue), height * 0.25, height * 0.1, 0, 2 * M_PI);
    cairo_fill(cr);
    for (int hill = 0; hill < 3; ++hill) {
        const double base = height * (0.6 + 0.12 * hill);
        cairo_move_to(cr, 0, height);
        cairo_line_to(cr, 0, base);
        for (int x = 0; x <= width; x += 8)
            cairo_line_to(cr, x, base - height * 0.08 * std::sin((x / double(width)) * 6.28 * (hill + 1) + number));
        cairo_line_to(cr, width, height);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.2 + 0.1 * hill, 0.5 - 0.1 * hill + 0.2 * hue, 0.25);
        cairo_fill(cr);
    }
    // The number, so that the pictures are told apart.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, height * 0.2);
    cairo_move_to(cr, width * 0.05, height * 0.95);
    cairo_show_text(cr, std::to_string(number).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    int count = 0, width = 0, height = 0;
    if (argc != 5 || std::sscanf(argv[3], "%d", &count) != 1 || std::sscanf(argv[4], "%dx%d", &width, &height) != 2 ||
        count < 1 || width < 1 || height < 1) {
        std::fprintf(stderr, "usage: %s FOLDER PREFIX COUNT WIDTHxHEIGHT\n", argv[0]);
        return 2;
    }
    for (int number = 1; number <= count; ++number) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        drawPhoto(cr, width, height, number);
        cairo_destroy(cr);
        const std::string path = std::string(argv[1]) + "/" + argv[2] + "-" + std::to_string(number) + ".png";
        const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        if (!ok) {
            std::fprintf(stderr, "note-pictures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
