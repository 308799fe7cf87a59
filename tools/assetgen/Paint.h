#pragma once
// Drawing helpers shared by every picture of the placeholder pack: one flat style
// (dark outline, saturated fills, soft highlights) so the pack reads as one set.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgb {
    double r, g, b, a = 1.0;
};

Rgb hex(uint32_t rgb, double alpha = 1.0);
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighter(Rgb c, double t = 0.35);
Rgb darker(Rgb c, double t = 0.3);

namespace ink {
inline const Rgb outline{0.13, 0.14, 0.22};
inline const Rgb white{1, 1, 1};
inline const Rgb black{0, 0, 0};
}  // namespace ink

// An RGBA picture being drawn. Cairo works in premultiplied ARGB; writePng turns it
// into straight-alpha RGBA so every file carries an alpha channel, opaque or not.
class Picture {
public:
    Picture(int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    Picture(Picture&& other) noexcept;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Straight-alpha RGBA rows, top row first.
    std::vector<uint8_t> rgba() const;
    // Bounding box of pixels with alpha above zero: x, y, w, h (all zero when empty).
    void opaqueBounds(int& x, int& y, int& w, int& h) const;

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int width_ = 0, height_ = 0;
};

// Encodes straight RGBA as an 8-bit RGBA PNG with fixed settings (no time chunk).
std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgba, int width, int height);
// Decodes any PNG into straight RGBA; false with a message on failure.
bool decodePng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& width,
               int& height, std::string& error);

void setColour(cairo_t* cr, Rgb c);
// Fills the current path, then strokes it with the outline colour.
void fillStroke(cairo_t* cr, Rgb fill, double lineWidth = 5.0, Rgb stroke = ink::outline);
void fillOnly(cairo_t* cr, Rgb fill);
void strokeOnly(cairo_t* cr, Rgb stroke, double lineWidth);

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double cx, double cy, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotation = -1.5707963267948966);
void heartPath(cairo_t* cr, double cx, double cy, double size);
void cloudPath(cairo_t* cr, double cx, double cy, double w, double h);
// A capsule from (x1, y1) to (x2, y2) of the given half-thickness.
void capsulePath(cairo_t* cr, double x1, double y1, double x2, double y2, double r);

enum class Weight { Regular, Bold };
// Text centred on (cx, cy), optionally with an outline; shrinks to fit maxWidth.
void text(cairo_t* cr, const std::string& s, double cx, double cy, double size, Rgb fill,
          double outlineWidth = 0, Rgb outline = ink::outline, Weight weight = Weight::Bold,
          double maxWidth = 0);

// A soft radial dab: opaque centre fading to transparent at radius r.
void softDisc(cairo_t* cr, double cx, double cy, double r, Rgb c, double hardness);
// A glossy highlight arc inside a circle of radius r.
void gloss(cairo_t* cr, double cx, double cy, double r);

// Deterministic small random generator (the pack must be identical run to run).
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    uint32_t next();
    double uniform();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t state_;
};

uint64_t fnv1a(const void* data, size_t size, uint64_t seed = 1469598103934665603ULL);
uint64_t fnv1a(const std::string& s, uint64_t seed = 1469598103934665603ULL);

}  // namespace assetgen
