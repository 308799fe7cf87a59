// The paint studio: panels, panel buttons, pencils, brushes, clip-art stickers, lock.
#include <cmath>

#include "Art.h"

namespace assetgen {

namespace {

void pencilShape(cairo_t* cr, int w, int h) {
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.18, h - 8);
    cairo_line_to(cr, w * 0.18, h * 0.3);
    cairo_line_to(cr, w * 0.5, 6);
    cairo_line_to(cr, w * 0.82, h * 0.3);
    cairo_line_to(cr, w * 0.82, h - 8);
    cairo_close_path(cr);
}

// Draws sticker i in a fixed 150 x 150 box centred in the w x h area. It does not scale, so a
// smaller picture needs a cairo scale set beforehand. Category 1 picks the first set and any other
// value the second. i counts from 0, one less than the number in the file name; 9 and out-of-range
// values land in the default branches.
void clipArt(cairo_t* cr, int category, int i, int w, int h) {
    double cx = w / 2.0, cy = h / 2.0;
    cairo_save(cr);
    cairo_translate(cr, cx - 75, cy - 75);
    if (category == 1) {
        switch (i) {
            case 0:  // sunglasses
                // s mirrors the shape about x = 75, a pattern used throughout these pictures. The
                // lenses cover x 13 to 69 and 81 to 137, so the bridge from 68 to 82 overlaps both
                // by a pixel.
                for (int s : {-1, 1}) {
                    roundRect(cr, 75 + s * 34 - 28, 52, 56, 44, 16);
                    fillStroke(cr, hex(0x212529), 5);
                }
                cairo_move_to(cr, 68, 66);
                cairo_line_to(cr, 82, 66);
                strokeOnly(cr, ink::outline, 6);
                break;
            case 1:  // crown
                cairo_move_to(cr, 20, 110);
                cairo_line_to(cr, 20, 50);
                cairo_line_to(cr, 48, 80);
                cairo_line_to(cr, 75, 36);
                cairo_line_to(cr, 102, 80);
                cairo_line_to(cr, 130, 50);
                cairo_line_to(cr, 130, 110);
                cairo_close_path(cr);
                fillStroke(cr, hex(0xFFD60A), 6);
                for (int k = 0; k < 3; ++k) {
                    circle(cr, 45 + k * 30, 96, 8);
                    fillOnly(cr, k == 1 ? hex(0xE63946) : hex(0x3A86FF));
                }
                break;
            case 2:  // party hat
                cairo_move_to(cr, 75, 14);
                cairo_line_to(cr, 120, 126);
                cairo_line_to(cr, 30, 126);
                cairo_close_path(cr);
                fillStroke(cr, hex(0x9B5DE5), 6);
                for (int k = 0; k < 3; ++k) {
                    circle(cr, 60 + k * 15, 60 + k * 22, 7);
                    fillOnly(cr, hex(0xFFD60A));
                }
                // Drawn after the cone and its dots so that it hides the sharp corner at (75, 14).
                circle(cr, 75, 14, 12);
                fillStroke(cr, hex(0xFF70A6), 4);
                break;
            case 3:  // hair bow
                for (int s : {-1, 1}) {
                    cairo_move_to(cr, 75, 75);
                    cairo_line_to(cr, 75 + s * 60, 40);
                    cairo_line_to(cr, 75 + s * 60, 110);
                    cairo_close_path(cr);
                    fillStroke(cr, hex(0xFF70A6), 6);
                }
                // Both loops meet in a point at (75, 75); the knot has to come after them to cover
                // it.
                circle(cr, 75, 75, 16);
                fillStroke(cr, hex(0xFF006E), 5);
                break;
            case 4:  // moustache
                for (int s : {-1, 1}) {
                    cairo_move_to(cr, 75, 70);
                    cairo_curve_to(cr, 75 + s * 30, 50, 75 + s * 50, 60, 75 + s * 64, 80);
                    cairo_curve_to(cr, 75 + s * 50, 100, 75 + s * 20, 96, 75, 84);
                    cairo_close_path(cr);
                    fillStroke(cr, hex(0x5C3D2E), 5);
                }
                break;
            case 5:  // flower
                // Petals sit 60 degrees apart, 34 from the middle. Neighbouring centres are also
                // 34 apart, less than two radii of 24, so the petals overlap, and the centre disc
                // painted last hides where they crowd together.
                for (int k = 0; k < 6; ++k) {
                    double a = k * M_PI / 3;
                    circle(cr, 75 + 34 * std::cos(a), 75 + 34 * std::sin(a), 24);
                    fillStroke(cr, hex(0xFF8FAB), 5);
                }
                circle(cr, 75, 75, 22);
                fillStroke(cr, hex(0xFFD60A), 5);
                break;
            case 6:  // heart glasses
                for (int s : {-1, 1}) {
                    heartPath(cr, 75 + s * 34, 78, 52);
                    fillStroke(cr, hex(0xFF006E), 5);
                }
                break;
            case 7:  // cap
                // cairo_arc joins any current point to the start of the arc with a straight line,
                // so the old path is dropped first. With y pointing down, angles from pi to 2 pi
                // run over the top and give a dome; its highest point is y = 96 - 52 = 44, where
                // the button goes.
                cairo_new_path(cr);
                cairo_arc(cr, 75, 96, 52, M_PI, 2 * M_PI);
                cairo_close_path(cr);
                fillStroke(cr, hex(0x3A86FF), 6);
                roundRect(cr, 70, 88, 74, 20, 10);
                fillStroke(cr, hex(0x1D3557), 5);
                circle(cr, 75, 44, 7);
                fillOnly(cr, hex(0xFFD60A));
                break;
            case 8:  // tiara
                cairo_new_path(cr);
                cairo_arc(cr, 75, 120, 60, M_PI * 1.1, M_PI * 1.9);
                strokeOnly(cr, hex(0xFFD60A), 14);
                // Five stars follow the band at angles 1.2 pi to 1.8 pi. The middle one, k == 2,
                // is at 1.5 pi, the top of the arc, and is larger; its centre is (75, 120 - 60 -
                // 10) = (75, 50).
                for (int k = 0; k < 5; ++k) {
                    double a = M_PI * (1.2 + k * 0.15);
                    starPath(cr, 75 + 60 * std::cos(a), 120 + 60 * std::sin(a) - 10, k == 2 ? 22 : 14, k == 2 ? 9 : 6, 5);
                    fillStroke(cr, hex(0xFF70A6), 4);
                }
                break;
            default:  // bow tie
                for (int s : {-1, 1}) {
                    cairo_move_to(cr, 75, 75);
                    cairo_line_to(cr, 75 + s * 60, 45);
                    cairo_line_to(cr, 75 + s * 60, 105);
                    cairo_close_path(cr);
                    fillStroke(cr, hex(0xE63946), 6);
                }
                roundRect(cr, 62, 60, 26, 30, 8);
                fillStroke(cr, hex(0xC1121F), 5);
                break;
        }
    } else {
        switch (i) {
            case 0: starPath(cr, 75, 80, 66, 28, 5); fillStroke(cr, hex(0xFFD60A), 6); break;
            case 1: heartPath(cr, 75, 80, 120); fillStroke(cr, hex(0xFF006E), 6); break;
            case 2: {
                Rgb bands[6] = {hex(0xE63946), hex(0xF77F00), hex(0xFFD60A), hex(0x2DC653), hex(0x3A86FF), hex(0x9B5DE5)};
                // The radii fall by 9 per band, 66 down to 21, and the stroke is 9 wide, so the
                // bands touch without gaps.
                for (int k = 0; k < 6; ++k) {
                    cairo_new_path(cr);
                    cairo_arc(cr, 75, 110, 66 - k * 9, M_PI, 2 * M_PI);
                    strokeOnly(cr, bands[k], 9);
                }
                break;
            }
            case 3:
                // Ten separate rays, 36 degrees apart and running from radius 40 to 64, gather in
                // one path and are stroked together. The disc of radius 34 leaves a small gap
                // inside them.
                for (int k = 0; k < 10; ++k) {
                    double a = k * M_PI / 5;
                    cairo_move_to(cr, 75 + 40 * std::cos(a), 75 + 40 * std::sin(a));
                    cairo_line_to(cr, 75 + 64 * std::cos(a), 75 + 64 * std::sin(a));
                }
                strokeOnly(cr, hex(0xF77F00), 9);
                circle(cr, 75, 75, 34);
                fillStroke(cr, hex(0xFFD60A), 6);
                break;
            case 4: cloudPath(cr, 75, 80, 136, 80); fillStroke(cr, ink::white, 6, hex(0x48CAE4)); break;
            case 5:
                // The string goes first: it starts at y 110, just inside the balloon's lower edge
                // at 60 + 52 = 112, so the balloon covers its end.
                cairo_move_to(cr, 75, 110);
                cairo_curve_to(cr, 70, 124, 84, 132, 76, 146);
                strokeOnly(cr, ink::outline, 3);
                ellipse(cr, 75, 60, 44, 52);
                fillStroke(cr, hex(0xE63946), 6);
                gloss(cr, 75, 60, 44);
                break;
            case 6:
                for (int s : {-1, 1}) {
                    ellipse(cr, 75 + s * 34, 56, 32, 36);
                    ellipse(cr, 75 + s * 28, 104, 24, 24);
                    fillStroke(cr, hex(0x70D6FF), 5);
                }
                // The body has to follow the wings, as it covers x 67 to 83 and hides their inner
                // edges at 77 and 79 on the right and the mirrored ones on the left.
                capsulePath(cr, 75, 40, 75, 116, 8);
                fillStroke(cr, ink::outline, 2);
                break;
            case 7:
                circle(cr, 75, 75, 64);
                fillStroke(cr, hex(0xFFD60A), 6);
                for (int s : {-1, 1}) {
                    ellipse(cr, 75 + s * 22, 60, 8, 12);
                    fillOnly(cr, ink::outline);
                }
                cairo_new_path(cr);
                // From 0.3 to pi - 0.3 the arc passes through pi / 2, which is downwards in
                // picture coordinates, so the mouth smiles.
                cairo_arc(cr, 75, 82, 34, 0.3, M_PI - 0.3);
                strokeOnly(cr, ink::outline, 8);
                break;
            case 8:
                cairo_move_to(cr, 90, 8);
                cairo_line_to(cr, 36, 86);
                cairo_line_to(cr, 72, 86);
                cairo_line_to(cr, 56, 142);
                cairo_line_to(cr, 116, 60);
                cairo_line_to(cr, 80, 60);
                cairo_close_path(cr);
                fillStroke(cr, hex(0xFFD60A), 6);
                break;
            default:
                capsulePath(cr, 60, 110, 60, 30, 5);
                capsulePath(cr, 110, 96, 110, 20, 5);
                fillOnly(cr, ink::outline);
                cairo_move_to(cr, 60, 30);
                cairo_line_to(cr, 110, 20);
                strokeOnly(cr, ink::outline, 14);
                ellipse(cr, 48, 112, 20, 15);
                ellipse(cr, 98, 98, 20, 15);
                fillStroke(cr, hex(0x9B5DE5), 5);
                break;
        }
    }
    // Undoes the centring shift, so a caller that draws several things in one picture carries on
    // in its own coordinates.
    cairo_restore(cr);
}

}  // namespace

// Stores a size and a drawing function under each file name; nothing is painted here. The closures
// run after this function has returned, so they hold copies of the loop values and table rows they
// need. Assigning to a name that is already present replaces its recipe.
void addStudioArt(Recipes& r) {
    r["Mainpanel.png"] = {140, 580, [](cairo_t* cr, int w, int h) {
        roundRect(cr, 6, 6, w - 12, h - 12, 36);
        fillStroke(cr, hex(0x5E60CE), 7);
        roundRect(cr, 18, 18, w - 36, h - 36, 26);
        fillOnly(cr, hex(0x7400B8, 0.35));
    }};
    r["panel_down.png"] = {660, 200, [](cairo_t* cr, int w, int h) {
        // dark, so the white brush dabs and pencils read clearly on it
        roundRect(cr, 6, 6, w - 12, h - 12, 40);
        fillStroke(cr, hex(0x3C096C), 7);
        roundRect(cr, 20, 20, w - 40, h - 40, 28);
        fillOnly(cr, hex(0x5A189A));
    }};
    struct Btn { Icon icon; Rgb colour; const char* label; };
    Btn btns[5] = {{Icon::Palette, hex(0xFFD166), "Colour"}, {Icon::Cotton, hex(0x4CC9F0), "Brush"},
                   {Icon::Gift, hex(0xFF8FAB), "Dress"}, {Icon::Gift, hex(0x80ED99), "Sticker"}, {Icon::Gift, hex(0xE63946), "Clear"}};
    for (int i = 0; i < 5; ++i) {
        // The copy b goes into the closure, because btns no longer exists once this function
        // returns. The label pointer stays good, as it points at a string literal.
        Btn b = btns[i];
        r["Mainpanel_" + std::to_string(i + 1) + "_paint.png"] = {110, 96, [b, i](cairo_t* cr, int w, int h) {
            roundRect(cr, 6, 6, w - 12, h - 12, 22);
            fillStroke(cr, b.colour, 6);
            if (i == 1) {
                softDisc(cr, w / 2.0, 40, 24, ink::white, 0.5);
            } else if (i == 2) {
                cairo_save(cr);
                // Shift before scale, so the offset is not shrunk too. The crown's 150-unit box
                // becomes 60 pixels wide and fills x 25 to 85 on the 110-pixel button. Passing 150
                // x 150 makes clipArt's own centring shift zero.
                cairo_translate(cr, w / 2.0 - 30, 10);
                cairo_scale(cr, 0.4, 0.4);
                clipArt(cr, 1, 1, 150, 150);
                cairo_restore(cr);
            } else if (i == 3) {
                starPath(cr, w / 2.0, 40, 26, 11, 5);
                fillStroke(cr, hex(0xFFD60A), 4);
            } else if (i == 4) {
                cairo_move_to(cr, w / 2.0 - 18, 22);
                cairo_line_to(cr, w / 2.0 + 18, 58);
                cairo_move_to(cr, w / 2.0 + 18, 22);
                cairo_line_to(cr, w / 2.0 - 18, 58);
                strokeOnly(cr, ink::white, 10);
            } else {
                drawIcon(cr, b.icon, w / 2.0, 40, 58);
            }
            text(cr, b.label, w / 2.0, h - 20, 20, ink::outline, 0, ink::outline, Weight::Bold, w - 20);
        }};
    }
    r["eraser.png"] = {64, 180, [](cairo_t* cr, int w, int h) {
        roundRect(cr, 8, 20, w - 16, h - 28, 12);
        fillStroke(cr, hex(0xFF8FAB), 5);
        // Repaints the top 50 pixels of the body in a pale colour, over the same left, right and
        // top edges, to make a sleeve.
        roundRect(cr, 8, 20, w - 16, 50, 12);
        fillStroke(cr, hex(0xF8F9FA), 5);
    }};
    r["multicolor.png"] = {64, 180, [](cairo_t* cr, int w, int h) {
        Rgb bands[6] = {hex(0xE63946), hex(0xF77F00), hex(0xFFD60A), hex(0x2DC653), hex(0x3A86FF), hex(0x9B5DE5)};
        // A cairo clip can shrink but not grow again, so it is wrapped in save and restore. The
        // outline waits until after the restore because the clip would cut off the outer half of
        // its stroke, and the shape is built again because cairo_clip uses up the path.
        cairo_save(cr);
        pencilShape(cr, w, h);
        cairo_clip(cr);
        for (int i = 0; i < 6; ++i) {
            // Each band is 30 pixels high in a 180-pixel picture; the extra pixel runs under the
            // next band so that no seam shows between them.
            cairo_rectangle(cr, 0, i * h / 6.0, w, h / 6.0 + 1);
            fillOnly(cr, bands[i]);
        }
        cairo_restore(cr);
        pencilShape(cr, w, h);
        strokeOnly(cr, ink::outline, 5);
    }};
    // White body so the game's tint gives it the pencil's colour.
    r["pencil-icon01.png"] = {64, 180, [](cairo_t* cr, int w, int h) {
        // The body and the overlay in the next recipe share this shape and the 64 x 180 size, so
        // changing one without the other would put the outline out of line with the colour.
        pencilShape(cr, w, h);
        fillOnly(cr, ink::white);
    }};
    // Outline and wood tip, transparent where the tinted body shows through.
    r["pencil-icon02.png"] = {64, 180, [](cairo_t* cr, int w, int h) {
        cairo_new_path(cr);
        cairo_move_to(cr, w * 0.18, h * 0.3);
        cairo_line_to(cr, w * 0.5, 6);
        cairo_line_to(cr, w * 0.82, h * 0.3);
        // The wavy lower edge of the cut wood, running from the right shoulder back to the left
        // one. The dark lead and the shine follow, and the outline is stroked last so that it
        // stays whole.
        cairo_curve_to(cr, w * 0.6, h * 0.26, w * 0.4, h * 0.34, w * 0.18, h * 0.3);
        fillOnly(cr, hex(0xF1C27D, 0.85));
        cairo_move_to(cr, w * 0.5, 6);
        cairo_line_to(cr, w * 0.36, h * 0.13);
        cairo_line_to(cr, w * 0.64, h * 0.13);
        cairo_close_path(cr);
        fillOnly(cr, hex(0x000000, 0.5));
        cairo_move_to(cr, w * 0.5, h * 0.36);
        cairo_line_to(cr, w * 0.5, h - 14);
        strokeOnly(cr, hex(0xFFFFFF, 0.45), 5);
        pencilShape(cr, w, h);
        strokeOnly(cr, ink::outline, 5);
    }};
    // Brushes: white soft dabs (the game tints them), different sizes and shapes.
    struct Brush { int size; int shape; double hardness; };
    Brush brushes[12] = {{40, 0, 0.55}, {24, 0, 0.6}, {64, 0, 0.4}, {90, 0, 0.2}, {50, 1, 0.9}, {72, 2, 0.5},
                         {60, 3, 0.5}, {64, 4, 0.6}, {56, 5, 0.8}, {80, 6, 0.3}, {36, 0, 0.95}, {96, 1, 0.15}};
    // The file number is i + 1 while the switch works on the shape field, so reordering the table
    // changes which file gets which brush. The size is both width and height.
    for (int i = 0; i < 12; ++i) {
        Brush b = brushes[i];
        r["Main_Brush_" + std::to_string(i + 1) + ".png"] = {b.size, b.size, [b, i](cairo_t* cr, int w, int h) {
            // The radius stops a pixel short of the edge, so a dab does not end in a hard cut; a
            // 40-pixel brush gets 19.
            double cx = w / 2.0, cy = h / 2.0, rr = w / 2.0 - 1;
            switch (b.shape) {
                case 0: softDisc(cr, cx, cy, rr, ink::white, b.hardness); break;
                case 1: softDisc(cr, cx, cy, rr, ink::white, b.hardness); break;
                case 2: {  // flat oval nib
                    cairo_save(cr);
                    // Cairo applies the last transform first: the disc is squashed to 40 percent
                    // of its height, then turned 45 degrees anticlockwise, then moved to the
                    // centre. At size 72 the oval is 35 by 14 in half-axes.
                    cairo_translate(cr, cx, cy);
                    cairo_rotate(cr, -M_PI / 4);
                    cairo_scale(cr, 1.0, 0.4);
                    softDisc(cr, 0, 0, rr, ink::white, b.hardness);
                    cairo_restore(cr);
                    break;
                }
                case 3: {  // spray of soft dots
                    Rng rng(200 + i);
                    for (int k = 0; k < 40; ++k) {
                        // The square root spreads the dots evenly over the disc; a plain uniform
                        // distance would crowd them at the centre. Taking 4 off the radius leaves
                        // room for dots of radius 3.5.
                        double a = rng.range(0, 2 * M_PI), d = std::sqrt(rng.uniform()) * (rr - 4);
                        softDisc(cr, cx + d * std::cos(a), cy + d * std::sin(a), 3.5, ink::white, 0.5);
                    }
                    break;
                }
                case 4:  // star
                    starPath(cr, cx, cy, rr, rr * 0.45, 5);
                    fillOnly(cr, ink::white);
                    break;
                case 5:  // heart
                    heartPath(cr, cx, cy + rr * 0.15, rr * 1.9);
                    fillOnly(cr, ink::white);
                    break;
                default: {  // chalky square
                    // The half side is 0.7 of rr, so even an unrounded corner would be 0.99 rr
                    // from the centre, inside the circle that the round brushes use.
                    roundRect(cr, cx - rr * 0.7, cy - rr * 0.7, rr * 1.4, rr * 1.4, rr * 0.3);
                    fillOnly(cr, hex(0xFFFFFF, 0.7));
                    softDisc(cr, cx, cy, rr * 0.7, ink::white, 0.3);
                    break;
                }
            }
        }};
    }
    for (int cat : {1, 2}) {
        for (int i = 0; i < 10; ++i) {
            r["Category" + std::to_string(cat) + "_Clip_Art_" + std::to_string(i + 1) + ".png"] = {
                150, 150, [cat, i](cairo_t* cr, int w, int h) { clipArt(cr, cat, i, w, h); }};
        }
    }
    r["LOCK.png"] = {70, 80, [](cairo_t* cr, int w, int h) {
        // The shackle's ends stop at y 34 and the body starts at y 32, so painting the body second
        // hides them.
        cairo_new_path(cr);
        cairo_arc(cr, w / 2.0, 34, 18, M_PI, 2 * M_PI);
        strokeOnly(cr, hex(0xADB5BD), 9);
        roundRect(cr, 8, 32, w - 16, h - 38, 10);
        fillStroke(cr, hex(0xFFD166), 5);
        circle(cr, w / 2.0, 52, 7);
        fillOnly(cr, ink::outline);
        cairo_rectangle(cr, w / 2.0 - 3, 54, 6, 14);
        fillOnly(cr, ink::outline);
    }};
}

// Builds the table on the first call and returns the same one after that; C++ makes this one-time
// setup hold even with several threads. The reference stays valid until the program's statics are
// destroyed. The four calls share one table, so if two used the same file name the later one would
// win.
const Recipes& pictureRecipes() {
    static const Recipes all = [] {
        Recipes r;
        addPatientArt(r);
        addTreatmentArt(r);
        addScreenArt(r);
        addStudioArt(r);
        return r;
    }();
    return all;
}

}  // namespace assetgen
