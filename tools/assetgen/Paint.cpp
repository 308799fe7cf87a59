/*
 * Draws shapes with cairo, turns the pixels into straight-alpha RGBA bytes, and converts such
 * bytes to and from PNG in memory. A Picture owns the surface and its context; path helpers append
 * to the context's current path, and fillStroke, fillOnly or strokeOnly then paint and clear it,
 * while text, softDisc and gloss do both steps themselves. Cairo keeps premultiplied pixels and
 * PNG wants straight ones, so Picture::rgba() has to sit between drawing and encodePng. The random
 * generator and the hash use fixed integer arithmetic, so equal seeds give equal results.
 */
#include "Paint.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace assetgen {

// Reads 0xRRGGBB: 0xFF8000 gives r = 1.0, g = 128/255 (about 0.502) and b = 0. Bits above the low
// 24 are ignored, since alpha comes separately.
Rgb hex(uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// t = 0 gives a and t = 1 gives b. Alpha is blended too, and t is not clamped, so values outside
// 0..1 extrapolate.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The white end takes c's own alpha, so blending changes the colour but not the transparency;
// darker does the same with black.
Rgb lighter(Rgb c, double t) { return mix(c, Rgb{1, 1, 1, c.a}, t); }
Rgb darker(Rgb c, double t) { return mix(c, Rgb{0, 0, 0, c.a}, t); }

// A new cairo image surface starts fully transparent, which opaqueBounds relies on to find what
// was drawn. Round joins and caps become the default for every later stroke on this context.
Picture::Picture(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

// The null checks cover a moved-from Picture, whose handles now belong to another object.
Picture::~Picture() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

Picture::Picture(Picture&& other) noexcept
    : surface_(other.surface_), cr_(other.cr_), width_(other.width_), height_(other.height_) {
    other.surface_ = nullptr;
    other.cr_ = nullptr;
}

// Cairo may hold back drawing, so the surface is flushed before its memory is read. Rows are
// stepped by stride, which can be wider than width * 4, while the output is tightly packed.
std::vector<uint8_t> Picture::rgba() const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<uint8_t> out(size_t(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        uint8_t* o = &out[size_t(y) * width_ * 4];
        for (int x = 0; x < width_; ++x) {
            uint32_t p = row[x];
            unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Undoes the premultiplication, with a / 2 added to round to nearest: a = 128, r = 64
            // gives (16320 + 64) / 128 = 128. Alpha 255 needs no change, and alpha 0 would divide
            // by zero.
            if (a != 0 && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            o[x * 4 + 0] = uint8_t(std::min(r, 255u));
            o[x * 4 + 1] = uint8_t(std::min(g, 255u));
            o[x * 4 + 2] = uint8_t(std::min(b, 255u));
            o[x * 4 + 3] = uint8_t(a);
        }
    }
    return out;
}

void Picture::opaqueBounds(int& bx, int& by, int& bw, int& bh) const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    // The box starts inside out, so the first visible pixel sets all four edges; x1 still at -1
    // after the scan means nothing was drawn.
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width_; ++x) {
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        bx = by = bw = bh = 0;
        return;
    }
    bx = x0;
    by = y0;
    // Both edges are inclusive, hence the + 1: visible columns 3 to 7 give a width of 5.
    bw = x1 - x0 + 1;
    bh = y1 - y0 + 1;
}

namespace {
// libpng hands over the file in pieces, so each call appends to the vector that encodePng
// registered as the io pointer.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Memory needs no flushing, but a null callback would make libpng fall back to its own stdio
// flush.
void pngFlush(png_structp) {}

// Read position within a byte vector that it borrows; the vector must outlive the decode.
struct ReadCursor {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};
void pngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* c = static_cast<ReadCursor*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in decodePng, so the copy below never
    // reads past the end.
    if (c->pos + length > c->bytes->size()) png_error(png, "truncated PNG");
    std::memcpy(data, c->bytes->data() + c->pos, length);
    c->pos += length;
}
}  // namespace

// rgba must hold width * height * 4 bytes, as rows are passed to libpng by pointer. Any libpng
// error lands in the setjmp branch and yields an empty vector, which callers can test for.
std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    // A fast level keeps the whole pack quick; the files are placeholders, not shipped art.
    png_set_compression_level(png, 6);
    png_set_filter(png, 0, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_PAETH);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * width * 4]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The outputs may already be changed when this returns false, because an error can strike after
// the size is known and the rows are partly read.
bool decodePng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& width,
               int& height, std::string& error) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadCursor cursor{&bytes, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "corrupt PNG data";
        return false;
    }
    png_set_read_fn(png, &cursor, pngRead);
    png_read_info(png, info);
    // These four steps bring every PNG layout to 8-bit RGBA: palettes, low-bit greys and
    // transparency chunks are expanded, 16-bit samples cut to 8, grey tripled to RGB, and alpha
    // 255 added where none exists. The buffer below assumes exactly 4 bytes per pixel, so dropping
    // one would break the row size.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    width = int(png_get_image_width(png, info));
    height = int(png_get_image_height(png, info));
    rgba.assign(size_t(width) * height * 4, 0);
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) rows[y] = &rgba[size_t(y) * width * 4];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void setColour(cairo_t* cr, Rgb c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The fill keeps the path so that the stroke can reuse it. The stroke is centred on the path, so
// half of lineWidth lies outside the shape.
void fillStroke(cairo_t* cr, Rgb fill, double lineWidth, Rgb stroke) {
    setColour(cr, fill);
    cairo_fill_preserve(cr);
    if (lineWidth > 0) {
        setColour(cr, stroke);
        cairo_set_line_width(cr, lineWidth);
        cairo_stroke(cr);
    } else {
        // Without a stroke to consume it, the preserved path would become part of the next shape.
        cairo_new_path(cr);
    }
}

void fillOnly(cairo_t* cr, Rgb fill) {
    setColour(cr, fill);
    cairo_fill(cr);
}

void strokeOnly(cairo_t* cr, Rgb stroke, double lineWidth) {
    setColour(cr, stroke);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

// The radius is capped at half the shorter side, so a 100 x 20 box with r = 30 gets r = 10 and
// round ends. Cairo joins each arc to the previous one with a straight line, which forms the
// sides.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

// Draws a unit circle under a scaled matrix, then restores the matrix before anything is painted,
// so a later stroke keeps an even width. Zero radii are skipped because cairo cannot invert such a
// scale.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// Places 2 * points corners, alternating outer and inner radius: 5 points means 10 corners, 36
// degrees apart. The default rotation points the first tip up, as y grows downwards.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double a = rotation + i * M_PI / points;
        double r = (i % 2 == 0) ? outer : inner;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Two mirrored curves run from the bottom tip at cy + 0.45 s to the notch at cy - 0.35 s and back.
void heartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + 0.45 * s);
    cairo_curve_to(cr, cx - 0.95 * s, cy - 0.1 * s, cx - 0.55 * s, cy - 0.85 * s, cx, cy - 0.35 * s);
    cairo_curve_to(cr, cx + 0.55 * s, cy - 0.85 * s, cx + 0.95 * s, cy - 0.1 * s, cx, cy + 0.45 * s);
    cairo_close_path(cr);
}

// A left end cap, two humps and a right end cap are chained by cairo's joining lines; closing the
// path draws the flat base at y1.
void cloudPath(cairo_t* cr, double cx, double cy, double w, double h) {
    cairo_new_sub_path(cr);
    double x0 = cx - w / 2, y1 = cy + h / 2;
    cairo_move_to(cr, x0 + h * 0.3, y1);
    cairo_arc(cr, x0 + h * 0.3, y1 - h * 0.3, h * 0.3, M_PI / 2, 3 * M_PI / 2);
    cairo_arc(cr, cx - w * 0.12, cy - h * 0.05, h * 0.38, M_PI, 1.8 * M_PI);
    cairo_arc(cr, cx + w * 0.15, cy - h * 0.1, h * 0.42, 1.1 * M_PI, 2.0 * M_PI);
    cairo_arc(cr, cx + w / 2 - h * 0.3, y1 - h * 0.3, h * 0.3, 3 * M_PI / 2, M_PI / 2);
    cairo_close_path(cr);
}

// Each end is a half circle turned to the direction of the axis. If both points coincide, atan2
// gives 0 and the shape is a full circle.
void capsulePath(cairo_t* cr, double x1, double y1, double x2, double y2, double r) {
    double a = std::atan2(y2 - y1, x2 - x1);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x2, y2, r, a - M_PI / 2, a + M_PI / 2);
    cairo_arc(cr, x1, y1, r, a + M_PI / 2, a + 3 * M_PI / 2);
    cairo_close_path(cr);
}

void text(cairo_t* cr, const std::string& s, double cx, double cy, double size, Rgb fill,
          double outlineWidth, Rgb outline, Weight weight, double maxWidth) {
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           weight == Weight::Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s.c_str(), &ext);
    // Width grows in proportion to font size, so one correction is enough: size 40 at width 200
    // with maxWidth 150 becomes 30. The extents are measured again because centring depends on
    // them.
    if (maxWidth > 0 && ext.width > maxWidth) {
        size *= maxWidth / ext.width;
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, s.c_str(), &ext);
    }
    // Subtracting the bearings centres the visible ink rather than the text origin on (cx, cy).
    double x = cx - ext.width / 2 - ext.x_bearing;
    double y = cy - ext.height / 2 - ext.y_bearing;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, s.c_str());
    if (outlineWidth > 0) {
        setColour(cr, outline);
        // The stroke straddles the glyph edge and the fill then covers its inner half, so doubling
        // leaves outlineWidth showing outside.
        cairo_set_line_width(cr, outlineWidth * 2);
        cairo_stroke_preserve(cr);
    }
    setColour(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

void softDisc(cairo_t* cr, double cx, double cy, double r, Rgb c, double hardness) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
    // Capping at 0.99 leaves room for a fade before the transparent stop at the rim.
    cairo_pattern_add_color_stop_rgba(p, std::clamp(hardness, 0.0, 0.99), c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    circle(cr, cx, cy, r);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Draws on the upper left, from 198 to 261 degrees with y downwards. It discards any path in
// progress, so the circle itself must be painted first.
void gloss(cairo_t* cr, double cx, double cy, double r) {
    cairo_save(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_set_line_width(cr, r * 0.14);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r * 0.72, M_PI * 1.1, M_PI * 1.45);
    cairo_stroke(cr);
    cairo_restore(cr);
}

uint32_t Rng::next() {
    // PCG32: small, fast, and the same everywhere.
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    // Rotates right by the top five bits of the old state. The mask keeps the left shift below 32:
    // rot = 5 shifts left by 27, and rot = 0 by 0.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

double Rng::uniform() { return next() / 4294967296.0; }

// The result can be passed as the start value of another call to hash several pieces as one; empty
// data returns the start value unchanged.
uint64_t fnv1a(const void* data, size_t size, uint64_t h) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

uint64_t fnv1a(const std::string& s, uint64_t seed) { return fnv1a(s.data(), s.size(), seed); }

}  // namespace assetgen
