// Treatment phases: tools (in hand and as panel buttons), injuries, machines, the glass
// and x-ray windows with their masks, hints and tick-off pads.
#include <cmath>

#include "Art.h"

namespace assetgen {

namespace {

// These tones are shared between icons, tools in hand and machines, so a change here shows in
// several pictures at once.
const Rgb kSteel = hex(0xC9D6DF);
const Rgb kSkinZoom = hex(0xF3C6A5);
const Rgb kRed = hex(0xE63946);
const Rgb kGreenGerm = hex(0x7BD389);

// Runs `fn` in a frame where the tool lies along +x from the handle at (x1, y1)
// to the working end at (x2, y2), one unit = one picture pixel.
template <class Fn>
void along(cairo_t* cr, double x1, double y1, double x2, double y2, Fn fn) {
    cairo_save(cr);
    // Move first, then turn, so that the rotation happens about the handle. The tool's +y side
    // depends on its direction: it faces down when the tool points right and up when it points
    // left, which matters for lopsided tools.
    cairo_translate(cr, x1, y1);
    cairo_rotate(cr, std::atan2(y2 - y1, x2 - x1));
    // fn receives the distance from handle to working end and sizes its parts from it. The
    // tweezers icon, from (82, 86) to (18, 14), gets about 96.3. fn runs before along returns, so
    // callers can capture locals by reference, and it must balance its own saves and restores.
    fn(std::hypot(x2 - x1, y2 - y1));
    cairo_restore(cr);
}

void paintThorn(cairo_t* cr, double L, double w) {
    // Thick base at x = 0, sharp point at x = L.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -w / 2);
    cairo_curve_to(cr, L * 0.5, -w * 0.35, L * 0.8, -w * 0.1, L, 0);
    cairo_curve_to(cr, L * 0.8, w * 0.1, L * 0.5, w * 0.35, 0, w / 2);
    cairo_close_path(cr);
    fillStroke(cr, hex(0x8B5A2B), 4);
    cairo_move_to(cr, L * 0.15, -w * 0.12);
    cairo_line_to(cr, L * 0.6, -w * 0.06);
    strokeOnly(cr, hex(0xC08552), 3);
}

// gap sets how far the arms bow out from the axis. holding puts something in the tips: 1 a thorn,
// 2 a pale bone bit, other values nothing.
void paintTweezers(cairo_t* cr, double L, double gap, int holding) {
    // Arm thickness grows with the length but keeps a floor of 10, so small tweezers stay
    // readable. At L = 96.3 the 7 percent gives 6.7 and the floor applies; at L = 178 it gives
    // about 12.5.
    double w = std::max(10.0, L * 0.07);
    for (int s : {-1, 1}) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, s * w * 0.4);
        // The arm's inner edge runs out to the tip and the outer edge comes back. Both arms end 2
        // units from the axis, so the tips stay 4 apart whatever the gap.
        cairo_curve_to(cr, L * 0.35, s * (gap + w), L * 0.7, s * (gap * 0.8 + w * 0.5), L, s * 2.0);
        cairo_line_to(cr, L - 2, s * 2.0 + s * w * 0.35);
        cairo_curve_to(cr, L * 0.7, s * (gap * 0.8 + w * 1.4), L * 0.35, s * (gap + w * 2), 0, s * w * 1.2);
        cairo_close_path(cr);
        fillStroke(cr, kSteel, 4);
    }
    // The grip comes after the arms so that it hides where they start.
    roundRect(cr, -4, -w * 1.4, L * 0.22, w * 2.8, w);
    fillStroke(cr, hex(0x4CC9F0), 4);
    if (holding == 1) {
        cairo_save(cr);
        cairo_translate(cr, L - 4, 0);
        // A quarter turn puts the thorn square to the tool, with its thick base between the tips
        // and its point along +y. The save and restore keep that turn from reaching whatever the
        // caller draws next.
        cairo_rotate(cr, M_PI / 2);
        paintThorn(cr, L * 0.32, L * 0.09);
        cairo_restore(cr);
    } else if (holding == 2) {
        ellipse(cr, L + 2, 0, L * 0.09, L * 0.07);
        fillStroke(cr, hex(0xF1F1E6), 4);
    }
}

// L runs from crimp to nozzle tip, and thick is the scale for the width: 1.1 times thick at the
// crimped end, 0.9 at the shoulder. band colours both the label and the nozzle.
void paintTube(cairo_t* cr, double L, double thick, Rgb band) {
    // crimped end at x = 0, nozzle at x = L
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -thick * 0.55);
    cairo_line_to(cr, L * 0.72, -thick * 0.45);
    cairo_line_to(cr, L * 0.84, -thick * 0.18);
    cairo_line_to(cr, L * 0.84, thick * 0.18);
    cairo_line_to(cr, L * 0.72, thick * 0.45);
    cairo_line_to(cr, 0, thick * 0.55);
    cairo_close_path(cr);
    fillStroke(cr, ink::white, 4);
    cairo_rectangle(cr, L * 0.2, -thick * 0.5, L * 0.3, thick);
    fillOnly(cr, band);
    // Centred on the label, which spans 0.2 L to 0.5 L. A plus looks the same after a half turn,
    // so it still reads when the tube is drawn from right to left, as the hand tubes are.
    text(cr, "+", L * 0.35, 0, thick * 0.7, ink::white, 0);
    // The crimp bar and the nozzle are painted over the ends of the body to hide its plain
    // corners.
    roundRect(cr, -4, -thick * 0.6, 14, thick * 1.2, 3);
    fillStroke(cr, darker(kSteel, 0.1), 3);
    roundRect(cr, L * 0.84, -thick * 0.16, L * 0.16, thick * 0.32, 4);
    fillStroke(cr, band, 4);
}

// Centred on (cx, cy) and turned by angle in radians. w and h are the size before turning, so with
// an angle the caller must leave room for the corners.
void paintBandage(cairo_t* cr, double cx, double cy, double w, double h, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    roundRect(cr, -w / 2, -h / 2, w, h, h / 2);
    fillStroke(cr, hex(0xF4C99B), 4);
    roundRect(cr, -w * 0.18, -h * 0.36, w * 0.36, h * 0.72, 6);
    fillStroke(cr, hex(0xFFF1E0), 3);
    for (int i = -3; i <= 3; ++i) {
        // Skips the holes that would fall on the pad, which leaves i = -3, -2, 2 and 3. With two
        // rows that makes eight holes, at 0.18 w and 0.27 w on both sides of the middle.
        if (std::abs(i) < 2) continue;
        for (int j : {-1, 1}) {
            circle(cr, i * w * 0.09, j * h * 0.2, 2.5);
            fillOnly(cr, hex(0xC98E5A));
        }
    }
    cairo_restore(cr);
}

// Seven outlined puffs stand on a ring that is slightly flatter than it is wide, so the ball
// reaches r sideways but about 0.92 r up and down.
void paintCotton(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 0; i < 7; ++i) {
        double a = i * 2 * M_PI / 7;
        circle(cr, cx + r * 0.5 * std::cos(a), cy + r * 0.42 * std::sin(a), r * 0.5);
        fillStroke(cr, ink::white, 4);
    }
    // Covers the puff outlines that cross in the middle, leaving a bumpy edge around a plain white
    // centre.
    circle(cr, cx, cy, r * 0.55);
    fillOnly(cr, ink::white);
    circle(cr, cx - r * 0.15, cy - r * 0.1, r * 0.2);
    fillOnly(cr, hex(0xEAF4FF));
}

void paintIcePack(cairo_t* cr, double x, double y, double w, double h) {
    roundRect(cr, x, y, w, h, h * 0.35);
    fillStroke(cr, hex(0x8ECAE6), 5);
    roundRect(cr, x - 6, y + h * 0.3, 16, h * 0.4, 5);
    fillStroke(cr, hex(0x219EBC), 4);
    for (int i = 0; i < 3; ++i) {
        // The cubes stand at 0.32, 0.54 and 0.76 of the width; the middle one sits lower and
        // straight, while the outer two lean 0.3 radians in opposite directions. In the 84 x 56
        // icon at (8, 24) the first is centred at about (34.9, 46.4).
        double cx = x + w * (0.32 + i * 0.22), cy = y + h * (i % 2 ? 0.62 : 0.4);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, 0.3 * (i - 1));
        roundRect(cr, -h * 0.14, -h * 0.14, h * 0.28, h * 0.28, 6);
        fillStroke(cr, hex(0xEAF8FF), 3);
        cairo_restore(cr);
    }
    // snowflake
    double sx = x + w * 0.85, sy = y + h * 0.25, sr = h * 0.13;
    // Three full diameters, 60 degrees apart, give the six arms of the flake, and one stroke draws
    // them together.
    for (int i = 0; i < 3; ++i) {
        double a = i * M_PI / 3;
        cairo_move_to(cr, sx - sr * std::cos(a), sy - sr * std::sin(a));
        cairo_line_to(cr, sx + sr * std::cos(a), sy + sr * std::sin(a));
    }
    strokeOnly(cr, ink::white, 4);
}

void paintSuction(cairo_t* cr, double L) {
    // body at x = 0, wide nozzle mouth at x = L
    roundRect(cr, 0, -L * 0.12, L * 0.42, L * 0.24, L * 0.08);
    fillStroke(cr, hex(0x06D6A0), 5);
    circle(cr, L * 0.14, 0, L * 0.05);
    fillStroke(cr, hex(0xFFD166), 3);
    // The pipe starts at the body's edge at 0.42 L, and the nozzle painted afterwards begins at
    // 0.8 L, just before the pipe's end at 0.82 L, so no gap opens between them.
    capsulePath(cr, L * 0.42, 0, L * 0.82, 0, L * 0.045);
    fillStroke(cr, kSteel, 4);
    cairo_new_path(cr);
    cairo_move_to(cr, L * 0.8, -L * 0.05);
    cairo_line_to(cr, L, -L * 0.13);
    cairo_line_to(cr, L, L * 0.13);
    cairo_line_to(cr, L * 0.8, L * 0.05);
    cairo_close_path(cr);
    fillStroke(cr, hex(0x118AB2), 4);
}

void paintLaserPen(cairo_t* cr, double L) {
    capsulePath(cr, 0, 0, L * 0.82, 0, L * 0.1);
    fillStroke(cr, hex(0x5E60CE), 5);
    // The capsule's round end reaches 0.82 L + 0.1 L = 0.92 L. The collar spans 0.78 L to 0.94 L
    // and covers it, and the red bead goes on to 1.02 L, slightly past the point handed to along.
    roundRect(cr, L * 0.78, -L * 0.08, L * 0.16, L * 0.16, 4);
    fillStroke(cr, kSteel, 4);
    circle(cr, L * 0.97, 0, L * 0.05);
    fillStroke(cr, kRed, 3);
    circle(cr, L * 0.3, 0, L * 0.04);
    fillStroke(cr, hex(0xFF006E), 3);
}

void paintZapper(cairo_t* cr, double L) {
    // grip at x = 0 hanging down (+y), muzzle at x = L
    roundRect(cr, L * 0.02, -L * 0.02, L * 0.18, L * 0.38, L * 0.06);
    // The grip is painted before the barrel, which covers its top. It hangs towards +y, so the
    // tool has to be laid out pointing right, as both callers do; pointing left would turn the
    // grip upwards.
    fillStroke(cr, hex(0xF77F00), 5);
    roundRect(cr, 0, -L * 0.14, L * 0.72, L * 0.2, L * 0.08);
    fillStroke(cr, hex(0xFCBF49), 5);
    for (int i = 0; i < 4; ++i) {
        // Four coil rings at 0.74, 0.795, 0.85 and 0.905 of the length, tall and narrow so that
        // they look like hoops seen from the side.
        ellipse(cr, L * (0.74 + i * 0.055), -L * 0.04, L * 0.03, L * 0.08);
        strokeOnly(cr, hex(0x3A86FF), 5);
    }
    circle(cr, L * 0.97, -L * 0.04, L * 0.05);
    fillStroke(cr, hex(0x80FFDB), 4);
    text(cr, "\u26A1", L * 0.36, -L * 0.04, L * 0.14, ink::outline, 0);
}

// open runs from 0 for closed to 1 for fully open and moves handles and jaws together.
void paintPliers(cairo_t* cr, double L, double open) {
    // handles at x = 0, jaws at x = L, pivot at 0.6 L
    double p = L * 0.6;
    for (int s : {-1, 1}) {
        // At open = 1 the handle ends are 0.17 L from the axis and the jaw tips 0.08 L; at 0 they
        // are 0.12 L and 0.01 L. The pivot end of the handle stays put, so the pliers seem to
        // hinge there.
        capsulePath(cr, 0, s * L * (0.12 + 0.05 * open), p, s * L * 0.02, L * 0.05);
        fillStroke(cr, s < 0 ? hex(0xEF476F) : hex(0xFF8FAB), 4);
        cairo_new_path(cr);
        cairo_move_to(cr, p, s * L * 0.03);
        cairo_line_to(cr, L, s * L * (0.01 + 0.07 * open));
        cairo_line_to(cr, L * 0.95, s * L * (0.05 + 0.07 * open));
        cairo_line_to(cr, p, s * L * 0.08);
        cairo_close_path(cr);
        fillStroke(cr, kSteel, 4);
    }
    // Painted last, over the place where handles and jaws meet.
    circle(cr, p, 0, L * 0.05);
    fillStroke(cr, hex(0x8D99AE), 4);
}

// r is the radius of the spikes, not of the whole germ: the knobs around it reach 1.02 r + 0.09 r
// = 1.11 r, so callers need to leave that much room. mood tilts the brows and seed varies the
// dents between the spikes.
void paintGerm(cairo_t* cr, double cx, double cy, double r, Rgb body, int mood, uint64_t seed) {
    Rng rng(seed);
    cairo_new_path(cr);
    const int bumps = 9;
    // The points are 20 degrees apart. Even ones lie on r and odd ones are pulled in to between
    // 0.72 r and 0.82 r, giving nine spikes. Point 18 falls back on point 0, both at radius r, so
    // the outline closes without a jump.
    for (int i = 0; i <= bumps * 2; ++i) {
        double a = i * M_PI / bumps;
        double rr = (i % 2 == 0) ? r : r * rng.range(0.72, 0.82);
        double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    fillStroke(cr, body, 5);
    for (int i = 0; i < bumps; ++i) {
        // The added 0.2 radians moves the knobs a little off the spike tips.
        double a = i * 2 * M_PI / bumps + 0.2;
        circle(cr, cx + r * 1.02 * std::cos(a), cy + r * 1.02 * std::sin(a), r * 0.09);
        fillStroke(cr, darker(body, 0.2), 3);
    }
    // cheeky face: angry brows, toothy grin
    for (int s : {-1, 1}) {
        circle(cr, cx + s * r * 0.3, cy - r * 0.12, r * 0.2);
        fillStroke(cr, ink::white, 3);
        // The pupil is 0.03 r nearer the middle and 0.04 r lower than the white of the eye, which
        // makes the germ look slightly inwards and down.
        circle(cr, cx + s * r * 0.27, cy - r * 0.08, r * 0.09);
        fillOnly(cr, ink::outline);
        // The outer end of the brow rises with mood while the inner end stays at 0.3 r. With r =
        // 40 the outer end is 16.8 above the centre at mood 0 and 20 at mood 1, so the brow gets
        // steeper and angrier.
        cairo_move_to(cr, cx + s * r * 0.5, cy - r * (0.42 + 0.08 * mood));
        cairo_line_to(cr, cx + s * r * 0.12, cy - r * 0.3);
        strokeOnly(cr, ink::outline, 5);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, cx - r * 0.35, cy + r * 0.22);
    cairo_curve_to(cr, cx - r * 0.2, cy + r * 0.55, cx + r * 0.2, cy + r * 0.55, cx + r * 0.35, cy + r * 0.22);
    cairo_close_path(cr);
    fillStroke(cr, hex(0x6A040F), 4);
    // A zigzag of five points makes two teeth. The path is left open, as a cairo fill closes it
    // with a straight line along the top.
    cairo_move_to(cr, cx - r * 0.15, cy + r * 0.26);
    cairo_line_to(cr, cx - r * 0.08, cy + r * 0.36);
    cairo_line_to(cr, cx, cy + r * 0.26);
    cairo_line_to(cr, cx + r * 0.08, cy + r * 0.36);
    cairo_line_to(cr, cx + r * 0.15, cy + r * 0.26);
    fillOnly(cr, ink::white);
}

// r is the half-width of the shaft; the ends are wider. There is no outline, so a bone can be laid
// over another shape or cut into without leaving lines.
void paintBone(cairo_t* cr, double x1, double y1, double x2, double y2, double r, Rgb c) {
    capsulePath(cr, x1, y1, x2, y2, r);
    fillOnly(cr, c);
    for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
        // The quarter turn points across the shaft, so the two knobs sit side by side at either
        // end. With an offset of 0.7 r and a radius of 0.8 r an end is 3 r wide, or 21 pixels for
        // r = 7.
        double a = std::atan2(y2 - y1, x2 - x1) + M_PI / 2;
        circle(cr, x + r * 0.7 * std::cos(a), y + r * 0.7 * std::sin(a), r * 0.8);
        circle(cr, x - r * 0.7 * std::cos(a), y - r * 0.7 * std::sin(a), r * 0.8);
        fillOnly(cr, c);
    }
}

}  // namespace

void drawIcon(cairo_t* cr, Icon icon, double cx, double cy, double size) {
    cairo_save(cr);
    cairo_translate(cr, cx - size / 2, cy - size / 2);
    cairo_scale(cr, size / 100.0, size / 100.0);
    switch (icon) {
        case Icon::Tweezers: along(cr, 82, 86, 18, 14, [&](double L) { paintTweezers(cr, L, 8, 0); }); break;
        case Icon::Bandage: paintBandage(cr, 50, 50, 92, 40, -0.6); break;
        case Icon::Cotton: paintCotton(cr, 50, 52, 40); break;
        case Icon::Tube: along(cr, 88, 72, 10, 30, [&](double L) { paintTube(cr, L, 32, hex(0x3A86FF)); }); break;
        case Icon::Ice: paintIcePack(cr, 8, 24, 84, 56); break;
        case Icon::Suction: along(cr, 12, 84, 92, 16, [&](double L) { paintSuction(cr, L); }); break;
        case Icon::Laser: along(cr, 16, 86, 86, 14, [&](double L) { paintLaserPen(cr, L); }); break;
        case Icon::Zapper: along(cr, 14, 66, 94, 30, [&](double L) { paintZapper(cr, L); }); break;
        case Icon::Germ: paintGerm(cr, 50, 50, 40, kGreenGerm, 1, 7); break;
        case Icon::Magnifier:
            // The handle goes first, as its inner end at (62, 62) lies within the lens and is
            // mostly hidden by the glass.
            capsulePath(cr, 62, 62, 90, 90, 8);
            fillStroke(cr, hex(0x6D4C41), 4);
            circle(cr, 42, 42, 32);
            fillStroke(cr, hex(0xBDE0FE, 0.9), 8, hex(0x3A86FF));
            gloss(cr, 42, 42, 30);
            break;
        case Icon::XRay:
            roundRect(cr, 8, 8, 84, 84, 12);
            fillStroke(cr, hex(0x12355B), 5);
            paintBone(cr, 30, 70, 70, 30, 7, hex(0xE9F5FF));
            break;
        case Icon::BoneSetter: along(cr, 84, 88, 16, 12, [&](double L) { paintPliers(cr, L, 0.6); }); break;
        case Icon::BandageRoll:
            // The loose strip starts at x 40, well inside the roll that is centred at x 36 with
            // radius 26, so the roll painted next covers its left end.
            cairo_rectangle(cr, 40, 40, 52, 26);
            fillStroke(cr, ink::white, 4);
            circle(cr, 36, 53, 26);
            fillStroke(cr, ink::white, 5);
            circle(cr, 36, 53, 9);
            fillStroke(cr, hex(0xDDE6ED), 4);
            break;
        case Icon::Plaster:
            roundRect(cr, 12, 30, 76, 40, 18);
            fillStroke(cr, hex(0xFF70A6), 5);
            for (int i = 0; i < 4; ++i) {
                // Four slanted lines, each leaning 8 units to the right, start at x 24, 40, 56 and
                // 72 and share one stroke.
                cairo_move_to(cr, 24 + i * 16, 30);
                cairo_line_to(cr, 32 + i * 16, 70);
            }
            strokeOnly(cr, lighter(hex(0xFF70A6), 0.5), 4);
            break;
        case Icon::Gift:
            roundRect(cr, 16, 40, 68, 52, 6);
            fillStroke(cr, hex(0xEF476F), 5);
            roundRect(cr, 10, 28, 80, 18, 5);
            fillStroke(cr, hex(0xF78CA2), 5);
            cairo_rectangle(cr, 44, 28, 12, 64);
            fillStroke(cr, hex(0xFFD166), 3);
            for (int s : {-1, 1}) {
                ellipse(cr, 50 + s * 14, 20, 14, 9);
                fillStroke(cr, hex(0xFFD166), 4);
            }
            break;
        case Icon::Palette:
            ellipse(cr, 50, 52, 44, 36);
            fillStroke(cr, hex(0xF1C27D), 5);
            circle(cr, 62, 70, 8);
            fillOnly(cr, hex(0xFFFFFF, 0.0));
            {
                // The extra braces end the scope of dots before the next case; C++ does not allow
                // a case label to jump past an initialised variable that is still in scope.
                Rgb dots[5] = {hex(0xE63946), hex(0xFFD166), hex(0x06D6A0), hex(0x118AB2), hex(0x9B5DE5)};
                for (int i = 0; i < 5; ++i) {
                    // Steps of 0.22 pi from pi give 180 to about 338 degrees, so the five dabs
                    // arch across the upper part of the palette. The added 4 and 6 shift the arch
                    // right and down.
                    double a = M_PI * (1.0 + i * 0.22);
                    circle(cr, 50 + 28 * std::cos(a) + 4, 52 + 22 * std::sin(a) + 6, 8);
                    fillStroke(cr, dots[i], 3);
                }
            }
            circle(cr, 64, 68, 7);
            fillStroke(cr, ink::white, 3);
            break;
        case Icon::Joystick:
            roundRect(cr, 18, 64, 64, 26, 8);
            fillStroke(cr, hex(0x577590), 4);
            capsulePath(cr, 50, 70, 50, 30, 5);
            fillStroke(cr, kSteel, 3);
            circle(cr, 50, 26, 14);
            fillStroke(cr, kRed, 4);
            break;
        case Icon::Thorn: along(cr, 20, 80, 84, 18, [&](double L) { paintThorn(cr, L, 22); }); break;
        // Built in layers: a bone of half-width 9, an outline along its shaft, then a paler bone
        // of half-width 8 that covers the inner part of the line and the joints at the knobs.
        case Icon::Bone: paintBone(cr, 22, 78, 78, 22, 9, hex(0xF1F1E6)); cairo_new_path(cr);
            capsulePath(cr, 22, 78, 78, 22, 9);
            strokeOnly(cr, ink::outline, 3);
            paintBone(cr, 22, 78, 78, 22, 8, hex(0xF8F8EE));
            break;
        case Icon::Dust: {
            Rng rng(11);
            for (int i = 0; i < 14; ++i) {
                // Centres stay at least 15 from the left, right and bottom edges, and no blob has
                // a radius over 11, so the heap keeps inside the icon box.
                circle(cr, rng.range(15, 85), rng.range(25, 85), rng.range(4, 11));
                fillStroke(cr, hex(0x9C8468), 2);
            }
            break;
        }
    }
    cairo_restore(cr);
}

namespace {

// A round tool-panel button: coloured disc, icon, gloss.
DrawFn panelButton(Icon icon, Rgb colour) {
    return [=](cairo_t* cr, int w, int h) {
        // Works from the shorter side, so the button stays round in an oblong picture. At 170 x
        // 170 the radius is 79, and the dark disc set 3 pixels lower ends at y 167, still inside.
        double r = std::min(w, h) / 2.0 - 6;
        circle(cr, w / 2.0, h / 2.0 + 3, r);
        fillOnly(cr, darker(colour, 0.35));
        circle(cr, w / 2.0, h / 2.0, r);
        fillStroke(cr, colour, 7);
        circle(cr, w / 2.0, h / 2.0, r * 0.8);
        // The pale inner disc gives the icon contrast against any button colour. The icon's box is
        // 1.35 times the radius, about 107 pixels here, and the gloss comes last so that the icon
        // seems to lie under it.
        fillOnly(cr, lighter(colour, 0.75));
        drawIcon(cr, icon, w / 2.0, h / 2.0, r * 1.35);
        gloss(cr, w / 2.0, h / 2.0, r);
    };
}

// A hint card: speech bubble with the tool and a pointing arrow.
DrawFn hintCard(Icon icon, const char* words, bool drag) {
    // The closure copies the pointer words, not the text, so the text must outlive the recipe;
    // string literals do.
    return [=](cairo_t* cr, int w, int h) {
        roundRect(cr, 6, 6, w - 12, h - 46, 30);
        // The tail joins the bubble's path and begins 2 pixels above its lower edge. In a 300 x
        // 220 card it runs from (75, 178) to the tip at (54, 212) and back to (126, 178).
        cairo_move_to(cr, w * 0.25, h - 42);
        cairo_line_to(cr, w * 0.18, h - 8);
        cairo_line_to(cr, w * 0.42, h - 42);
        fillStroke(cr, hex(0xFFFBEA), 6);
        // Fills the bubble again without a stroke, to wipe out the outline that crosses the root
        // of the tail, so bubble and tail read as one shape.
        roundRect(cr, 6, 6, w - 12, h - 46, 30);
        fillOnly(cr, hex(0xFFFBEA));
        // At h = 220 the icon is centred at (66, 90) and ends at x 116, which leaves the arrow
        // starting at x 130 clear of it.
        drawIcon(cr, icon, 66, (h - 40) / 2.0, 100);
        // a finger-drag arrow
        cairo_new_path(cr);
        double ax = 130, ay = (h - 40) / 2.0 - 18;
        // A drag shows a curved arrow with a head at its right end; otherwise a ring around a dot
        // marks a place to press.
        if (drag) {
            cairo_move_to(cr, ax, ay + 22);
            cairo_curve_to(cr, ax + 30, ay - 10, ax + 70, ay - 10, ax + 100, ay + 16);
            strokeOnly(cr, hex(0xF77F00), 8);
            cairo_move_to(cr, ax + 104, ay + 20);
            cairo_line_to(cr, ax + 80, ay + 18);
            cairo_line_to(cr, ax + 100, ay);
            cairo_close_path(cr);
            fillStroke(cr, hex(0xF77F00), 3, hex(0xF77F00));
        } else {
            circle(cr, ax + 50, ay + 8, 18);
            strokeOnly(cr, hex(0xF77F00), 7);
            circle(cr, ax + 50, ay + 8, 6);
            fillOnly(cr, hex(0xF77F00));
        }
        text(cr, words, 190, h - 74, 26, ink::outline, 0, ink::outline, Weight::Bold, w - 150);
    };
}

// rows is a reference, but a copying capture stores the vector itself, so the picture can still be
// drawn after the caller's braced list is gone.
DrawFn pad(const std::vector<std::pair<Icon, std::pair<double, double>>>& rows, Rgb colour) {
    // Rows are given in design coordinates of the pad layer (centre 384, 512); the pad
    // picture is 620 x 820 centred there, so tick slots line up with the ticks.
    return [=](cairo_t* cr, int w, int h) {
        roundRect(cr, 14, 40, w - 28, h - 54, 36);
        fillStroke(cr, colour, 8);
        roundRect(cr, 44, 90, w - 88, h - 130, 20);
        fillStroke(cr, hex(0xFFFDF5), 5);
        roundRect(cr, w / 2.0 - 110, 12, 220, 70, 20);
        fillStroke(cr, hex(0xADB5BD), 6);
        text(cr, "All better!", w / 2.0, 128, 44, colour, 4);
        for (auto& [icon, pos] : rows) {
            // Turns a design position into a picture position. x only shifts, while y is also
            // flipped, because design y grows upwards and picture y downwards. {225, 720} gives px
            // = 225 - 384 + 310 = 151 and py = 410 - 208 = 202. The tool icon stands 76 pixels to
            // the right of the slot, at 227.
            double px = pos.first - 384 + w / 2.0;
            double py = h / 2.0 - (pos.second - 512);
            roundRect(cr, px - 38, py - 38, 76, 76, 14);
            fillStroke(cr, ink::white, 5);
            drawIcon(cr, icon, px + 76, py, 64);
        }
    };
}

}  // namespace

// Registers the treatment pictures as sizes and drawing functions, without painting them. Pictures
// that come in variants use small local factories, which return a closure holding copies of its
// settings; the factories themselves can vanish when this function ends. Many coordinates must
// agree with a partner picture or a design position, so check both sides before moving one.
void addTreatmentArt(Recipes& r) {
    // ---- shared: machines, starter, tray, plate, tip, glass, look regions, pads ----
    auto zoomMachine = [](Rgb body, bool germ) {
        return [=](cairo_t* cr, int w, int h) {
            // base and column at the right, arm reaching left to a big lens
            roundRect(cr, w - 170, h - 90, 160, 80, 20);
            fillStroke(cr, darker(body, 0.2), 6);
            roundRect(cr, w - 120, 90, 60, h - 170, 20);
            fillStroke(cr, body, 6);
            capsulePath(cr, 130, h * 0.45, w - 90, 110, 26);
            // The arm is painted before the joint and the lens, which cover its two ends.
            fillStroke(cr, lighter(body, 0.25), 6);
            circle(cr, w - 90, 110, 30);
            fillStroke(cr, hex(0xFFD166), 5);
            // The rim is a full disc with a smaller glass disc on top, not a ring. With a glass
            // opacity of 0.85 a little of the rim colour shows through. At h = 420 the lens centre
            // is (120, 197.4).
            circle(cr, 120, h * 0.47, 112);
            fillStroke(cr, darker(body, 0.1), 8);
            circle(cr, 120, h * 0.47, 86);
            fillStroke(cr, hex(0xBDE0FE, 0.85), 6);
            gloss(cr, 120, h * 0.47, 86);
            // The symbol follows the gloss so that the highlight does not fade it. The germ uses a
            // fixed seed and mood 0, the calmer brows.
            if (germ) paintGerm(cr, 120, h * 0.47, 40, hex(0x9BE564, 0.9), 0, 3);
            else text(cr, "+", 120, h * 0.47, 90, hex(0x3A86FF, 0.7), 0);
            for (int i = 0; i < 3; ++i) {
                circle(cr, w - 130 + i * 40, h - 50, 11);
                fillStroke(cr, i == 0 ? kRed : i == 1 ? hex(0xFFD166) : hex(0x06D6A0), 3);
            }
        };
    };
    r["phase1_Zoom-In-And-Zoom-Out-Machin.png"] = {540, 420, zoomMachine(hex(0x48CAE4), false)};
    r["phase2_Zoom-In-And-Zoom-Out-Machin.png"] = {540, 420, zoomMachine(hex(0x80ED99), true)};
    r["phase3_Zoom-Out-X-Ray-Machin.png"] = {500, 380, [](cairo_t* cr, int w, int h) {
        capsulePath(cr, 130, h / 2.0, w - 60, h / 2.0 - 40, 24);
        fillStroke(cr, hex(0xADB5BD), 6);
        roundRect(cr, w - 110, 40, 90, h - 80, 24);
        fillStroke(cr, hex(0x8D99AE), 6);
        roundRect(cr, 10, 60, 220, h - 120, 30);
        fillStroke(cr, hex(0x4895EF), 7);
        roundRect(cr, 34, 84, 172, h - 168, 18);
        fillStroke(cr, hex(0x12355B), 5);
        // Runs from the lower left to the upper right of the screen, which covers x 34 to 206 and
        // y 84 to 296. The bone's ends are 36 pixels wide, so they stay within it.
        paintBone(cr, 80, h - 120, 160, 120, 12, hex(0xE9F5FF));
        text(cr, "X-RAY", 120, 42, 34, ink::white, 4);
    }};
    r["phase1_starter1.png"] = {230, 150, [](cairo_t* cr, int w, int h) {
        roundRect(cr, 8, 30, w - 16, h - 40, 26);
        fillStroke(cr, hex(0x577590), 6);
        roundRect(cr, 30, 60, w - 60, 30, 15);
        fillStroke(cr, hex(0x1D3557), 5);
        for (int i = 0; i < 3; ++i) {
            circle(cr, 60 + i * 55, 118, 12);
            fillStroke(cr, i == 0 ? hex(0x06D6A0) : i == 1 ? hex(0xFFD166) : kRed, 4);
        }
        text(cr, "START", w / 2.0, 20, 26, hex(0xFFD166), 4);
    }};
    r["phase1_starter2.png"] = {90, 150, [](cairo_t* cr, int w, int h) {
        capsulePath(cr, w / 2.0, h - 20, w / 2.0, 50, 9);
        fillStroke(cr, kSteel, 4);
        ellipse(cr, w / 2.0, h - 16, 34, 12);
        fillStroke(cr, hex(0x343A40), 4);
        // The ball covers y 6 to 74 and is painted after the stem, so it hides the stem's top at y
        // 50.
        circle(cr, w / 2.0, 40, 34);
        fillStroke(cr, kRed, 6);
        gloss(cr, w / 2.0, 40, 34);
    }};
    r["phase1_Plate.png"] = {560, 170, [](cairo_t* cr, int w, int h) {
        roundRect(cr, 8, 30, w - 16, h - 40, 40);
        fillStroke(cr, hex(0xD8E2DC), 7);
        roundRect(cr, 34, 50, w - 68, h - 80, 28);
        fillStroke(cr, hex(0xF1FAEE), 4);
    }};
    r["general_Hand-Plate.png"] = {220, 140, [](cairo_t* cr, int w, int h) {
        // The shadow is the plate's own ellipse moved down 6 pixels. It ends at y 70 + 6 + 56 =
        // 132, inside the 140-pixel picture.
        ellipse(cr, w / 2.0, h / 2.0 + 6, w / 2.0 - 8, h / 2.0 - 14);
        fillOnly(cr, hex(0x000000, 0.2));
        ellipse(cr, w / 2.0, h / 2.0, w / 2.0 - 8, h / 2.0 - 14);
        fillStroke(cr, hex(0xDEE2E6), 6);
        ellipse(cr, w / 2.0, h / 2.0, w / 2.0 - 40, h / 2.0 - 34);
        fillStroke(cr, hex(0xF8F9FA), 4);
    }};
    r["bg_small-bubble.png"] = {60, 60, [](cairo_t* cr, int w, int h) {
        circle(cr, w / 2.0, h / 2.0, w / 2.0 - 4);
        fillStroke(cr, hex(0xBDE0FE, 0.6), 4, hex(0x3A86FF));
        gloss(cr, w / 2.0, h / 2.0, w / 2.0 - 4);
    }};
    r["general_Magnify-Glass.png"] = {400, 400, [](cairo_t* cr, int w, int h) {
        // lens centre 120 px above the bottom edge (the picture's anchor point)
        double cx = w / 2.0, cy = h - 120.0;
        // The handle starts 84 right of and 84 above the lens centre, about 119 away and just
        // outside the rim's radius of 114. Its round end reaches back under the rim, so the two
        // join without a gap.
        capsulePath(cr, cx + 84, cy - 84, w - 30, 30, 26);
        fillStroke(cr, hex(0x8D5524), 7);
        capsulePath(cr, cx + 84, cy - 84, cx + 130, cy - 130, 30);
        fillStroke(cr, hex(0x495057), 6);
        // Two circles in one path with the even-odd rule fill just the ring between radius 98 and
        // 114. The middle stays transparent, so whatever lies behind the glass can be seen.
        circle(cr, cx, cy, 114);
        circle(cr, cx, cy, 98);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        fillStroke(cr, hex(0x3A86FF), 6);
        // The fill rule stays set on the cairo context, so it is put back before more shapes are
        // drawn.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, 86, M_PI * 1.1, M_PI * 1.4);
        strokeOnly(cr, hex(0xFFFFFF, 0.8), 10);
    }};
    // At the same scale the radius of 99 is a pixel more than the 98 of the opening in the glass,
    // so the soft edge falls at the rim.
    r["general_Magnify-Glass-Mask.png"] = {200, 200, [](cairo_t* cr, int w, int h) {
        // opaque inside the lens, soft edge, transparent elsewhere
        softDisc(cr, w / 2.0, h / 2.0, 99, hex(0x000000), 0.93);
    }};
    r["phase3_Zoom-In-X-Ray-Machin.png"] = {600, 520, [](cairo_t* cr, int w, int h) {
        // head with a window on the left (x 30..330, y 60..440), arm to the right
        capsulePath(cr, 380, h / 2.0, w + 40, h / 2.0 - 60, 34);
        // The arm runs to w + 40, beyond the right edge, so the picture cuts it off and it seems
        // to go on outside.
        fillStroke(cr, hex(0xADB5BD), 6);
        roundRect(cr, 6, 20, 370, h - 40, 40);
        // Second outline in the same path as the head: under the even-odd rule the window becomes
        // a hole instead of being painted over. Its place and size are repeated in the black mask
        // picture and must change there too.
        roundRect(cr, 30, 60, 300, 380, 24);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        fillStroke(cr, hex(0x4895EF), 7);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Filling used up the path, so the window is traced again for its dark frame.
        roundRect(cr, 30, 60, 300, 380, 24);
        strokeOnly(cr, hex(0x1D3557), 8);
        text(cr, "X-RAY", 180, 40, 30, ink::white, 4);
        for (int i = 0; i < 3; ++i) {
            circle(cr, 110 + i * 70, h - 40, 11);
            fillStroke(cr, i == 0 ? hex(0x06D6A0) : i == 1 ? hex(0xFFD166) : kRed, 3);
        }
    }};
    r["phase3_Zoom-In-X-Ray-Machin - Black.png"] = {600, 520, [](cairo_t* cr, int, int) {
        // soft-edged opaque window in the same place as the head's window
        for (int i = 0; i < 6; ++i) {
            // Each pass is a pixel further in and adds 30 percent black to what is already there,
            // so the opacity climbs as 0.30, 0.51 and so on to about 0.88 on the sixth. The solid
            // rectangle then takes over 6 pixels in, which gives a soft edge without a blur.
            roundRect(cr, 30 + i, 60 + i, 300 - 2 * i, 380 - 2 * i, 24);
            fillOnly(cr, hex(0x000000, 0.3));
        }
        roundRect(cr, 36, 66, 288, 368, 20);
        fillOnly(cr, hex(0x000000));
    }};
    // Covers the full 768 x 1024 area with see-through colour, so what lies behind is dimmed and
    // not hidden. The next recipe does the same with plain black at a lower opacity.
    r["general_Black-Part-1.png"] = {768, 1024, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        fillOnly(cr, hex(0x0B0C1E, 0.62));
    }};
    r["general_Black-Part-40-Opacity.png"] = {768, 1024, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        fillOnly(cr, hex(0x000000, 0.4));
    }};
    r["move_1.png"] = {768, 300, [](cairo_t* cr, int w, int h) {
        roundRect(cr, 4, 4, w - 8, h - 8, 30);
        fillStroke(cr, hex(0x3A86FF, 0.18), 4, hex(0x3A86FF, 0.5));
        for (int s : {-1, 1}) {
            // For s = 1 the tip is above the ends and the chevron points up; for s = -1 it points
            // down. In a 300-pixel picture the tips are at y 110 and 190, so the two cross in the
            // middle.
            cairo_move_to(cr, w / 2.0 - 60, h / 2.0 + s * 30);
            cairo_line_to(cr, w / 2.0, h / 2.0 - s * 40);
            cairo_line_to(cr, w / 2.0 + 60, h / 2.0 + s * 30);
            strokeOnly(cr, hex(0x3A86FF, 0.6), 10);
        }
    }};
    r["move_2.png"] = {220, 640, [](cairo_t* cr, int w, int h) {
        roundRect(cr, 4, 4, w - 8, h - 8, 30);
        fillStroke(cr, hex(0xFF006E, 0.16), 4, hex(0xFF006E, 0.5));
        for (int s : {-1, 1}) {
            // The same pair turned on its side for the tall region: s = 1 points left and s = -1
            // points right.
            cairo_move_to(cr, w / 2.0 + s * 30, h / 2.0 - 60);
            cairo_line_to(cr, w / 2.0 - s * 40, h / 2.0);
            cairo_line_to(cr, w / 2.0 + s * 30, h / 2.0 + 60);
            strokeOnly(cr, hex(0xFF006E, 0.6), 10);
        }
    }};
    r["phase1_RIGHT-SIGN.png"] = {90, 90, [](cairo_t* cr, int, int) {
        cairo_new_path(cr);
        cairo_move_to(cr, 12, 48);
        cairo_line_to(cr, 36, 74);
        cairo_line_to(cr, 80, 14);
        strokeOnly(cr, ink::outline, 22);
        // The same tick over a wider dark one. Widths of 22 and 13 leave a dark border of 4.5
        // pixels on both sides; the points must match in both passes or the border becomes uneven.
        cairo_move_to(cr, 12, 48);
        cairo_line_to(cr, 36, 74);
        cairo_line_to(cr, 80, 14);
        strokeOnly(cr, hex(0x2DC653), 13);
    }};
    // The positions are design coordinates that pad converts, so they move with the ticks of the
    // pad layer and not with the picture. The order of the rows does not affect the layout.
    r["phase1_pad.png"] = {620, 820, pad({{Icon::Tweezers, {225, 720}}, {Icon::Bandage, {225, 547}}, {Icon::Cotton, {225, 370}},
                                           {Icon::Tube, {442, 720}}, {Icon::Ice, {442, 550}}}, hex(0x48CAE4))};
    r["phase2_pad.png"] = {620, 820, pad({{Icon::Suction, {225, 720}}, {Icon::Laser, {441, 720}}, {Icon::Tube, {225, 550}},
                                           {Icon::Zapper, {225, 370}}}, hex(0x80ED99))};
    r["phase3_p2_pad.png"] = {620, 820, pad({{Icon::Tweezers, {225, 720}}, {Icon::BoneSetter, {441, 720}},
                                              {Icon::BandageRoll, {225, 550}}, {Icon::Plaster, {225, 370}}}, hex(0x4895EF))};
    // ---- hints ----
    r["phase1_hint_1.png"] = {300, 220, hintCard(Icon::Magnifier, "Drag the machine", true)};
    r["phase1_hint_2.png"] = {300, 220, hintCard(Icon::Tweezers, "Pull the thorns", true)};
    r["phase1_hint_3.png"] = {300, 220, hintCard(Icon::Bandage, "Cover the cuts", true)};
    r["phase1_hint_4.png"] = {300, 220, hintCard(Icon::Cotton, "Rub off the dirt", true)};
    r["phase1_hint_5.png"] = {300, 220, hintCard(Icon::Tube, "Cream the sores", true)};
    r["phase1_hint_6.png"] = {300, 220, hintCard(Icon::Ice, "Ice the bump", true)};
    r["phase2_hint_1.png"] = {300, 220, hintCard(Icon::Magnifier, "Drag the machine", true)};
    r["phase2_hint_2.png"] = {300, 220, hintCard(Icon::Suction, "Suck up the dust", true)};
    r["phase2_hint_3.png"] = {300, 220, hintCard(Icon::Laser, "Laser the cuts", true)};
    r["phase2_hint_4.png"] = {300, 220, hintCard(Icon::Tube, "Cream the wounds", true)};
    r["phase2_hint_5.png"] = {300, 220, hintCard(Icon::Zapper, "Zap the germs", true)};
    // The one card with drag set to false, so it shows the press mark in place of the arrow.
    r["phase2_Zoom-View-Hint_main.png"] = {300, 220, hintCard(Icon::Joystick, "Press the joystick", false)};
    r["phase3_hint_1.png"] = {300, 220, hintCard(Icon::XRay, "Drag the x-ray", true)};
    r["phase3_hint_2.png"] = {300, 220, hintCard(Icon::Tweezers, "Lift the bone bits", true)};
    r["phase3_hint_3.png"] = {300, 220, hintCard(Icon::BoneSetter, "Set the bone", true)};
    r["phase3_hint_4.png"] = {300, 220, hintCard(Icon::BandageRoll, "Bandage the hand", true)};

    // ---- phase 1 panel buttons and tools ----
    r["phase1_Pluckr-Penal.png"] = {170, 170, panelButton(Icon::Tweezers, hex(0x4CC9F0))};
    r["phase1_Bandage-Penal.png"] = {170, 170, panelButton(Icon::Bandage, hex(0xF4A261))};
    r["phase1_Cotoon-Penal.png"] = {170, 170, panelButton(Icon::Cotton, hex(0xB5E48C))};
    r["phase1_Tube-Penal.png"] = {170, 170, panelButton(Icon::Tube, hex(0x9B5DE5))};
    r["phase1_Ice-Button.png"] = {170, 170, panelButton(Icon::Ice, hex(0x00B4D8))};
    // finger at (0.9, 0) of the picture, tip 100 left and 150 up: tweezers point up-left
    for (int hold : {0, 1}) {
        // Both pictures use the same size and end points, so swapping them changes what the tips
        // hold while the tool itself stays still. hold goes straight in as the holding value, so 1
        // shows the thorn.
        r[hold ? "phase1_Pluckr-Use-2.png" : "phase1_Pluckr-Use-1.png"] = {150, 210, [hold](cairo_t* cr, int, int) {
            along(cr, 138, 204, 36, 58, [&](double L) { paintTweezers(cr, L, 10, hold); });
        }};
    }
    r["phase1_Bandage-Use.png"] = {200, 90, [](cairo_t* cr, int w, int h) { paintBandage(cr, w / 2.0, h / 2.0, w - 10, h - 12, 0); }};
    r["phase1_Cotton-Use.png"] = {150, 130, [](cairo_t* cr, int w, int h) { paintCotton(cr, w / 2.0, h / 2.0 + 4, 56); }};
    r["phase1_Tube-Use.png"] = {160, 80, [](cairo_t* cr, int w, int h) {
        // Laid from right to left, so the nozzle is at x 4. The widest part, the crimp bar, is 1.2
        // x 58 = 69.6 high and fits the 80-pixel picture.
        along(cr, w - 6, h / 2.0, 4, h / 2.0, [&](double L) { paintTube(cr, L, 58, hex(0x9B5DE5)); });
    }};
    r["phase1_Tube-Cream-Use.png"] = {70, 50, [](cairo_t* cr, int w, int h) {
        cloudPath(cr, w / 2.0, h / 2.0 + 2, w - 8, h - 14);
        fillStroke(cr, hex(0xF3E8FF), 4, hex(0x9B5DE5));
    }};
    r["phase1_Ice-Use.png"] = {200, 150, [](cairo_t* cr, int w, int h) { paintIcePack(cr, 12, 14, w - 24, h - 28); }};
    // ---- phase 1 injuries (on the magnified skin) ----
    r["phase1_Pluckr-Injury-1.png"] = {90, 40, [](cairo_t* cr, int w, int h) {
        // The red spot marks where the thorn enters, so the thick base is laid over it and the
        // point faces left. The next two pictures are the mirror image, with the base on the left.
        circle(cr, w - 8, h / 2.0, 7);
        fillOnly(cr, hex(0xE63946, 0.7));
        along(cr, w - 6, h / 2.0, 4, h / 2.0, [&](double L) { paintThorn(cr, L, h * 0.6); });
    }};
    for (const char* n : {"phase1_Pluckr-Injury-2.png", "phase1_Pluckr-Injury-3.png"}) {
        r[n] = {90, 40, [](cairo_t* cr, int w, int h) {
            circle(cr, 8, h / 2.0, 7);
            fillOnly(cr, hex(0xE63946, 0.7));
            along(cr, 6, h / 2.0, w - 4, h / 2.0, [&](double L) { paintThorn(cr, L, h * 0.6); });
        }};
    }
    r["phase1_Pluckr-Injury-up_1.png"] = {40, 70, [](cairo_t* cr, int w, int h) {
        // Base at the top and point at the bottom, 62 pixels long in the 70-pixel picture.
        along(cr, w / 2.0, 4, w / 2.0, h - 4, [&](double L) { paintThorn(cr, L, 20); });
    }};
    auto cut = [](double angle) {
        // Sizes are mostly fractions of the picture, so one factory serves the 120 x 60 cuts of
        // phase 1 and the 180 x 70 ones of phase 2. angle is in radians and turns redness, cut and
        // cross marks together.
        return [=](cairo_t* cr, int w, int h) {
            cairo_save(cr);
            cairo_translate(cr, w / 2.0, h / 2.0);
            cairo_rotate(cr, angle);
            ellipse(cr, 0, 0, w * 0.42, h * 0.3);
            fillOnly(cr, hex(0xFF8FA3, 0.6));
            cairo_move_to(cr, -w * 0.36, 2);
            cairo_curve_to(cr, -w * 0.1, -8, w * 0.1, 8, w * 0.36, -2);
            strokeOnly(cr, hex(0xB5172B), 8);
            // Five short marks, 0.12 w apart and leaning 3 pixels, cross the cut. In a 120-pixel
            // picture they reach 28.8 from the middle, while the cut itself runs to 43.2, so its
            // ends stay bare.
            for (int i = -2; i <= 2; ++i) {
                cairo_move_to(cr, i * w * 0.12, -h * 0.22);
                cairo_line_to(cr, i * w * 0.12 + 3, h * 0.22);
            }
            strokeOnly(cr, hex(0xB5172B, 0.6), 3);
            cairo_restore(cr);
        };
    };
    r["phase1_Bandage-Injury-1.png"] = {120, 60, cut(0.15)};
    r["phase1_Bandage-Injury-2.png"] = {120, 60, cut(-0.25)};
    r["phase1_Cotton-Injury-3.png"] = {130, 100, [](cairo_t* cr, int w, int h) {
        Rng rng(21);
        ellipse(cr, w / 2.0, h / 2.0, w * 0.45, h * 0.4);
        fillOnly(cr, hex(0xE76F51, 0.45));
        for (int i = 0; i < 22; ++i) {
            // The margins of 18 and 16 are larger than the biggest speck radius of 12, so no speck
            // is cut off by the edge.
            circle(cr, rng.range(18, w - 18), rng.range(16, h - 16), rng.range(4, 12));
            fillOnly(cr, hex(0x6F4E37, 0.85));
        }
    }};
    auto sore = [](uint64_t seed) {
        return [=](cairo_t* cr, int w, int h) {
            // The generator is created inside the closure, so painting the picture again starts
            // from the same seed. The three sores differ just in that seed.
            Rng rng(seed);
            softDisc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, hex(0xFF4D6D, 0.75), 0.4);
            for (int i = 0; i < 7; ++i) {
                circle(cr, rng.range(20, w - 20), rng.range(20, h - 20), rng.range(5, 9));
                fillStroke(cr, hex(0xD00000), 2, hex(0x9D0208));
            }
        };
    };
    r["phase1_Tube-Injury-1.png"] = {80, 80, sore(31)};
    r["phase1_Tube-Injury-2.png"] = {80, 80, sore(32)};
    r["phase1_Tube-Injury-3.png"] = {80, 80, sore(33)};
    r["phase1_Ive-Injury.png"] = {110, 90, [](cairo_t* cr, int w, int h) {
        softDisc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, hex(0x9D4EDD, 0.45), 0.5);
        ellipse(cr, w / 2.0, h / 2.0, w * 0.3, h * 0.28);
        fillStroke(cr, hex(0xC77DFF), 4, hex(0x7B2CBF));
        ellipse(cr, w / 2.0 - 8, h / 2.0 - 8, w * 0.1, h * 0.08);
        fillOnly(cr, hex(0xFFFFFF, 0.5));
    }};

    // ---- phase 2 ----
    r["phase2_Zoom-View-Backgrounds-I-Pad-Size.png"] = {768, 1024, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        fillOnly(cr, kSkinZoom);
        // One generator feeds both the pores and the creases, so changing the number of pores also
        // moves every crease. The pores are see-through and darken where they overlap, which keeps
        // the skin uneven.
        Rng rng(41);
        for (int i = 0; i < 260; ++i) {  // pores and skin cells
            ellipse(cr, rng.range(0, w), rng.range(0, h), rng.range(6, 16), rng.range(4, 10));
            fillOnly(cr, hex(0xE3A987, 0.45));
        }
        for (int i = 0; i < 26; ++i) {
            double x = rng.range(0, w), y = rng.range(0, h);
            cairo_move_to(cr, x, y);
            // A crease is 120 long from a random start, so some run off the right edge and are
            // simply cut there.
            cairo_curve_to(cr, x + 40, y - 20, x + 80, y + 20, x + 120, y);
            strokeOnly(cr, hex(0xDFA07E, 0.5), 4);
        }
    }};
    auto dust = [](uint64_t seed) {
        return [=](cairo_t* cr, int w, int h) {
            Rng rng(seed);
            for (int i = 0; i < 18; ++i) {
                // The radius is drawn first because the allowed positions depend on it. A clump of
                // radius 20 in a 150 x 120 picture gets x from 24 to 126 and y from 24 to 96; the
                // extra 4 leaves room for its outline.
                double rr = rng.range(8, 20);
                circle(cr, rng.range(rr + 4, w - rr - 4), rng.range(rr + 4, h - rr - 4), rr);
                fillStroke(cr, mix(hex(0x8D6E63), hex(0xBCAAA4), rng.uniform()), 3, hex(0x5D4037));
            }
        };
    };
    r["phase2_Dust-Remover-Injury.png"] = {150, 120, dust(51)};
    r["phase2_Dust-Remover-Injury-2.png"] = {150, 120, dust(52)};
    r["phase2_Dust-Remover-Injury-3.png"] = {150, 120, dust(53)};
    r["phase2_Zoom-View-Injury.png"] = {180, 70, cut(0.1)};
    r["phase2_Zoom-View-Injury-2.png"] = {180, 70, cut(-0.3)};
    auto wound = [](uint64_t seed) {
        return [=](cairo_t* cr, int w, int h) {
            Rng rng(seed);
            softDisc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, hex(0xFF8FA3, 0.7), 0.55);
            ellipse(cr, w / 2.0, h / 2.0, w * 0.3, h * 0.26);
            fillStroke(cr, hex(0xC1121F), 4, hex(0x780000));
            for (int i = 0; i < 4; ++i) {
                // The pale spots stay inside the red oval. In a 130 x 110 picture its half-axes
                // are 39 and 28.6, while spot centres move at most 18 and 12 and radii stop at 6.
                circle(cr, w / 2.0 + rng.range(-18, 18), h / 2.0 + rng.range(-12, 12), rng.range(3, 6));
                fillOnly(cr, hex(0xFFB3C1));
            }
        };
    };
    r["phase2_Tube-Injury.png"] = {130, 110, wound(61)};
    r["phase2_Tube-Injury-2.png"] = {130, 110, wound(62)};
    r["phase2_Tube-Injury-3.png"] = {130, 110, wound(63)};
    r["phase2_Tube-Use.Cream.png"] = {130, 110, [](cairo_t* cr, int w, int h) {
        cloudPath(cr, w / 2.0, h / 2.0 + 4, w - 14, h - 30);
        fillStroke(cr, hex(0xF3E8FF), 5, hex(0x9B5DE5));
    }};
    Rgb germColours[4] = {hex(0x7BD389), hex(0xC77DFF), hex(0xFFB703), hex(0x4CC9F0)};
    for (int i = 0; i < 4; ++i) {
        // The copying capture takes the whole germColours array along, since the local one is gone
        // when the picture is painted. i also picks the mood, so odd indexes get the steeper
        // brows, and a separate seed. The radius is 60 - 12 = 48, so the knobs reach about 53 and
        // stay inside.
        r["phase2_Guams-" + std::to_string(i + 1) + ".png"] = {120, 120, [=](cairo_t* cr, int w, int h) {
            paintGerm(cr, w / 2.0, h / 2.0, w / 2.0 - 12, germColours[i], i % 2, 70 + i);
        }};
    }
    r["phase2_Dust-remover-Penal.png"] = {170, 170, panelButton(Icon::Suction, hex(0x06D6A0))};
    r["phase2_Injury-Remover-Penal.png"] = {170, 170, panelButton(Icon::Laser, hex(0xFF006E))};
    r["phase2_Tube-Penal.png"] = {170, 170, panelButton(Icon::Tube, hex(0x9B5DE5))};
    r["phase2_Guams-Remover-Penal.png"] = {170, 170, panelButton(Icon::Zapper, hex(0xFCBF49))};
    // finger near the top right; the nozzle points up-right towards the working tip
    r["phase2_Dust-remover-Use.png"] = {240, 300, [](cairo_t* cr, int w, int) {
        // The tool is about 311 long here, so the mouth extends about 40 to both sides of the end
        // point at (206, 34). Its right corner lands near x 239 in a 240-pixel picture, which is
        // why the end is set 34 in from the edge; a wider mouth would be clipped.
        along(cr, 24, 286, w - 34, 34, [&](double L) { paintSuction(cr, L); });
    }};
    r["phase2_Injury-Remover.png"] = {80, 260, [](cairo_t* cr, int w, int h) {
        along(cr, w / 2.0, h - 6, w / 2.0, 6, [&](double L) { paintLaserPen(cr, L); });
    }};
    r["phase2_Tube-Use.png"] = {160, 80, [](cairo_t* cr, int w, int h) {
        along(cr, w - 6, h / 2.0, 4, h / 2.0, [&](double L) { paintTube(cr, L, 58, hex(0x9B5DE5)); });
    }};
    r["phase2_Guams-Remover-Use.png"] = {220, 200, [](cairo_t* cr, int w, int h) {
        along(cr, 30, h - 50, w - 26, 30, [&](double L) { paintZapper(cr, L); });
    }};
    r["zoom_Lazer-Use.png"] = {40, 200, [](cairo_t* cr, int w, int h) {
        // Three layers from wide to narrow: a see-through glow of 14 pixels, a pale core of 6, and
        // a hot spot at the upper end, where the beam starts.
        roundRect(cr, w / 2.0 - 7, 16, 14, h - 24, 7);
        fillOnly(cr, hex(0xFF4D6D, 0.55));
        roundRect(cr, w / 2.0 - 3, 16, 6, h - 24, 3);
        fillOnly(cr, hex(0xFFE5EC));
        softDisc(cr, w / 2.0, 18, 18, hex(0xFF0054), 0.3);
        circle(cr, w / 2.0, 18, 6);
        fillOnly(cr, ink::white);
    }};
    for (int f : {1, 2}) {
        r["laserlight" + std::to_string(f) + ".png"] = {100, 300, [f](cairo_t* cr, int w, int h) {
            // zigzag bolt from the muzzle (bottom) to the tip (top)
            Rng rng(80 + f);
            cairo_new_path(cr);
            cairo_move_to(cr, w * 0.7, h - 6);
            for (int i = 1; i <= 6; ++i) {
                double y = h - 6 - i * (h - 12) / 6.0;
                // The first and last points are fixed, at x 70 and 35, and the five between swing
                // from 25 to 75 with up to 8 pixels of jitter. The two frames use different seeds,
                // so alternating them makes the bolt flicker while its ends stay put. Steps are 48
                // pixels high.
                double x = (i == 6) ? w * 0.35 : w * (i % 2 ? 0.25 : 0.75) + rng.range(-8, 8);
                cairo_line_to(cr, x, y);
            }
            cairo_set_source_rgba(cr, 0.3, 1, 0.9, 0.5);
            cairo_set_line_width(cr, f == 1 ? 26 : 18);
            // Keeps the path, so the white core follows exactly the same zigzag as the glow. The
            // second frame has a thinner glow, 18 against 26, and a thicker core, 12 against 8.
            cairo_stroke_preserve(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_set_line_width(cr, f == 1 ? 8 : 12);
            cairo_stroke(cr);
        }};
    }

    // ---- phase 3 ----
    auto xray = [](bool broken) {
        return [=](cairo_t* cr, int w, int h) {
            // picture centre = (389, 500) in the design; the hurt wrist is 74 left of it
            roundRect(cr, 4, 4, w - 8, h - 8, 30);
            // This dark blue is used again below to paint the gap in the bones, so both places
            // must keep the same colour.
            fillOnly(cr, hex(0x0B2545));
            Rgb bone = hex(0xDCEBFF);
            // In the 440 x 600 picture this puts the wrist at x 146 and y 305, and the hand and
            // forearm are placed relative to it.
            double cx = w / 2.0 - 74, wy = h / 2.0 + 5;  // the wrist
            // forearm bones (down from the wrist)
            paintBone(cr, cx - 22, wy + 30, cx - 26, h - 30, 13, bone);
            paintBone(cr, cx + 22, wy + 30, cx + 30, h - 30, 11, bone);
            // wrist bones
            for (int i = 0; i < 4; ++i) {
                // Centres are 18 apart with a radius of 10, so neighbours overlap by 2 pixels and
                // the row has no holes.
                circle(cr, cx - 27 + i * 18, wy + 8, 10);
                fillOnly(cr, bone);
            }
            // fingers (up from the wrist)
            for (int i = 0; i < 4; ++i) {
                // Bases are 13 apart and upper ends 24 apart, so the fingers fan out. The second
                // part starts 12 above the end of the first to show a joint. The term with
                // std::abs is 6 for the middle two and 18 for the outer two, so the middle fingers
                // reach 12 pixels higher.
                double fx = cx - 36 + i * 24;
                paintBone(cr, cx - 20 + i * 13, wy - 10, fx, wy - 100, 7, bone);
                paintBone(cr, fx, wy - 112, fx + (i - 1.5) * 3, wy - 170 + std::abs(i - 1.5) * 12, 6, bone);
            }
            paintBone(cr, cx + 40, wy - 4, cx + 78, wy - 70, 7, bone);  // thumb
            // ribs and spine to the right, to read as "the body"
            for (int i = 0; i < 6; ++i) {
                double y = 90 + i * 60;
                cairo_new_path(cr);
                cairo_move_to(cr, w - 60, y);
                cairo_curve_to(cr, w - 130, y - 20, w - 170, y + 10, w - 190, y + 40);
                strokeOnly(cr, hex(0xDCEBFF, 0.55), 10);
            }
            for (int i = 0; i < 9; ++i) {
                // Blocks 44 high at a spacing of 56 leave gaps of 12. The ninth ends at y 552,
                // within the 600-pixel picture.
                roundRect(cr, w - 60, 60 + i * 56, 30, 44, 8);
                fillOnly(cr, hex(0xDCEBFF, 0.7));
            }
            if (broken) {
                // Painted after the bones, in the background colour, so it looks like a piece
                // missing from the left of the wrist: x 101 to 141 and y 303 to 317. The healed
                // picture shows a soft glow around the same spot instead.
                cairo_rectangle(cr, cx - 45, wy - 2, 40, 14);
                fillOnly(cr, hex(0x0B2545));
            } else {
                softDisc(cr, cx - 25, wy + 4, 22, hex(0x80FFDB, 0.5), 0.2);
            }
        };
    };
    r["phase3_X-Ray-Body-0.png"] = {440, 600, xray(true)};
    r["phase3_X-Ray-Body-2.png"] = {440, 600, xray(false)};
    for (int i = 0; i < 3; ++i) {
        // Static, so one array serves all three passes. The closure needs just i, which gives
        // every chip its own seed.
        static const char* names[3] = {"phase3_had_1-Part.png", "phase3_had_2-part.png", "phase3_had_3-Part.png"};
        r[names[i]] = {44, 34, [i](cairo_t* cr, int w, int h) {
            Rng rng(90 + i);
            cairo_new_path(cr);
            for (int k = 0; k < 7; ++k) {
                double a = k * 2 * M_PI / 7;
                // Seven corners around an oval, with x and y pulled in separately by up to 40
                // percent, give an irregular chip. Being 5 short of the half size leaves room for
                // the outline; in 44 x 34 a corner is at most 17 across and 12 up or down from the
                // centre.
                double x = w / 2.0 + (w / 2.0 - 5) * std::cos(a) * rng.range(0.6, 1.0);
                double y = h / 2.0 + (h / 2.0 - 5) * std::sin(a) * rng.range(0.6, 1.0);
                k == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            fillStroke(cr, hex(0xFFF3B0), 3, hex(0xF77F00));
        }};
    }
    for (int i = 0; i < 2; ++i) {
        r[i == 0 ? "phase3_had_bre_1-Part.png" : "phase3_had_bre_2-Part.png"] = {70, 40, [i](cairo_t* cr, int w, int h) {
            softDisc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, hex(0xFF006E, 0.35), 0.3);
            cairo_new_path(cr);
            cairo_move_to(cr, 6, h / 2.0);
            // Zigzag of five steps, 11.6 pixels wide each. Adding i flips the starting direction,
            // so the second crack mirrors the first: the first corner is 10 above the middle for i
            // = 0 and 10 below for i = 1.
            for (int k = 1; k <= 5; ++k) cairo_line_to(cr, 6 + k * (w - 12) / 5.0, h / 2.0 + ((k + i) % 2 ? -10 : 10));
            strokeOnly(cr, hex(0xFF006E), 6);
        }};
    }
    r["phase3_Pluckr-Penal.png"] = {170, 170, panelButton(Icon::Tweezers, hex(0x4CC9F0))};
    r["phase3_p2_Pluckr-2-Penal.png"] = {170, 170, panelButton(Icon::BoneSetter, hex(0xEF476F))};
    r["phase3_Bandage--Penal.png"] = {170, 170, panelButton(Icon::BandageRoll, hex(0xF4A261))};
    r["phase3_Bealt-Penal.png"] = {170, 170, panelButton(Icon::Plaster, hex(0xFF70A6))};
    // finger at (0.95, 0.1); the tips point left and slightly up
    for (int hold : {0, 1}) {
        r[hold ? "phase3_Pluckr--Use-2.png" : "phase3_Pluckr--Use-1.png"] = {220, 90, [hold](cairo_t* cr, int, int) {
            // The end points are the same in both pictures, so the tool does not jump when they
            // are swapped. Here holding is 2, a bone bit, where phase 1 uses the thorn.
            along(cr, 212, 78, 50, 32, [&](double L) { paintTweezers(cr, L, 9, hold ? 2 : 0); });
        }};
    }
    for (int squeeze : {0, 1}) {
        r[squeeze ? "phase3_p2_Pluckr-2-Use-2.png" : "phase3_p2_Pluckr-2-Use-1.png"] = {160, 230, [squeeze](cairo_t* cr, int, int) {
            // The pliers are about 214 long, so the gap between the jaw tips is about 34 pixels
            // when open and about 4 when squeezed.
            along(cr, 146, 226, 36, 42, [&](double L) { paintPliers(cr, L, squeeze ? 0.0 : 1.0); });
        }};
    }
    r["phase3_Bandage-Use-1.png"] = {160, 110, [](cairo_t* cr, int w, int h) {
        roundRect(cr, 10, 16, w - 20, h - 32, 24);
        fillStroke(cr, hex(0xFFFFFF, 0.92), 5);
        for (int i = 0; i < 5; ++i) {
            cairo_move_to(cr, 30 + i * 25, 18);
            cairo_line_to(cr, 20 + i * 25, h - 18);
        }
        strokeOnly(cr, hex(0xCED4DA), 4);
        circle(cr, w - 30, h / 2.0, 9);
        fillStroke(cr, kSteel, 3);
    }};
    Rgb belts[12] = {hex(0xE63946), hex(0xF77F00), hex(0xFCBF49), hex(0x80ED99), hex(0x06D6A0), hex(0x4CC9F0),
                     hex(0x3A86FF), hex(0x5E60CE), hex(0x9B5DE5), hex(0xFF70A6), hex(0x8D6E63), hex(0xADB5BD)};
    for (int i = 0; i < 12; ++i) {
        Rgb c = belts[i];
        // Patterns repeat in threes while the colour changes each time: plasters 1, 4, 7 and 10
        // get stripes, the numbers after them dots, and the rest stars.
        int pattern = i % 3;
        // Shared by the swatch and the full cast, so a choice and its result carry the same
        // pattern. It works from the rectangle it is given and takes its settings by copy, because
        // the closures below keep a copy of it.
        auto stripes = [=](cairo_t* cr, double x, double y, double w, double h) {
            cairo_save(cr);
            roundRect(cr, x, y, w, h, std::min(w, h) * 0.3);
            // Keeps the pattern inside the rounded shape; the stripes in particular are drawn well
            // beyond it. The restore at the end lifts the clip for the caller.
            cairo_clip(cr);
            if (pattern == 0) {
                // A stripe leans right by the full height, so the first must start h to the left
                // or the upper left corner would stay bare. For the swatch, x 22, width 66 and
                // height 100, they start at -78, -28, 22 and 72. h must be above zero, as the step
                // is h / 2 and the loop would not move on otherwise.
                for (double sx = x - h; sx < x + w; sx += h * 0.5) {
                    cairo_move_to(cr, sx, y + h);
                    cairo_line_to(cr, sx + h, y);
                }
                strokeOnly(cr, lighter(c, 0.45), h * 0.12);
            } else if (pattern == 1) {
                // The seed depends on the plaster number, so swatch and cast start from the same
                // random sequence.
                Rng rng(100 + i);
                for (int k = 0; k < 14; ++k) {
                    circle(cr, rng.range(x, x + w), rng.range(y, y + h), std::min(w, h) * 0.08);
                    fillOnly(cr, lighter(c, 0.55));
                }
            } else {
                for (int k = 1; k < 6; ++k) {
                    // Five stars in a row at sixths of the width, half way down; on the 960-pixel
                    // cast they are 160 apart.
                    starPath(cr, x + w * k / 6.0, y + h / 2.0, std::min(w, h) * 0.16, std::min(w, h) * 0.07, 5);
                    fillOnly(cr, lighter(c, 0.6));
                }
            }
            cairo_restore(cr);
        };
        std::string n = std::to_string(i + 1);
        // The closure holds copies of the number string, the colour and the pattern painter, since
        // those belong to this turn of the loop. The coloured area ends at y 122, which leaves the
        // strip below free for the number.
        r["phase3_thu_pad_belt_" + n + ".png"] = {110, 160, [=](cairo_t* cr, int w, int h) {
            roundRect(cr, 6, 6, w - 12, h - 12, 20);
            fillStroke(cr, ink::white, 5);
            roundRect(cr, 22, 22, w - 44, h - 60, 16);
            fillStroke(cr, c, 5);
            stripes(cr, 22, 22, w - 44, h - 60);
            text(cr, n, w / 2.0, h - 22, 26, ink::outline, 0);
        }};
        // cast drawn lengthwise (the game turns it by 100 degrees): hand end left
        r["phase3_plaster_hand_" + n + ".png"] = {1000, 420, [=](cairo_t* cr, int w, int h) {
            roundRect(cr, 20, 40, w - 40, h - 80, 150);
            fillStroke(cr, c, 16);
            stripes(cr, 20, 40, w - 40, h - 80);
            // The pattern covers the inner half of the first outline, so the outline is stroked
            // again on top.
            roundRect(cr, 20, 40, w - 40, h - 80, 150);
            strokeOnly(cr, ink::outline, 16);
            // Two pale cuffs, 40 wide and centred 160 from the ends, at x 160 and 840. The cast to
            // double gives both list entries the same type, which a braced list in a range loop
            // needs.
            for (double x : {160.0, double(w) - 160}) {
                cairo_rectangle(cr, x - 20, 40, 40, h - 80);
                fillOnly(cr, hex(0xFFFFFF, 0.75));
            }
        }};
    }
    r["phase3_pad_use.png"] = {640, 740, [](cairo_t* cr, int w, int h) {
        roundRect(cr, 10, 10, w - 20, h - 20, 46);
        fillStroke(cr, hex(0xFFF1E6), 9);
        // The heading repeats the card's left, top and right edges, so its upper corners fit
        // exactly over those of the card.
        roundRect(cr, 10, 10, w - 20, 110, 46);
        fillStroke(cr, hex(0xFF70A6), 9);
        text(cr, "Pick a plaster!", w / 2.0, 66, 48, ink::white, 4);
    }};
    r["phase3_cancel-button.png"] = {90, 90, [](cairo_t* cr, int w, int h) {
        circle(cr, w / 2.0, h / 2.0, w / 2.0 - 5);
        fillStroke(cr, kRed, 6);
        for (int s : {-1, 1}) {
            // s = 1 runs down to the right and s = -1 up to the right; together they form a cross
            // that one stroke draws after the loop.
            cairo_move_to(cr, w / 2.0 - 18, h / 2.0 - s * 18);
            cairo_line_to(cr, w / 2.0 + 18, h / 2.0 + s * 18);
        }
        strokeOnly(cr, ink::white, 10);
    }};
}

}  // namespace assetgen
