// The four patients: faces (every animation frame is drawn by drawFace), bodies, the
// magnified versions seen through the glass, and the portrait buttons.
#include <cmath>

#include "Art.h"

namespace assetgen {

// Patient numbers 1 to 4 become indexes 0 to 3. The mask wraps other numbers instead of reading
// past the table, so 5 gives the first row and 0 the last. The table is static, which keeps the
// returned reference valid after the call.
const PatientLook& patientLook(int c) {
    static const PatientLook looks[4] = {
        {hex(0xF6C9A0), hex(0x7A4A24), hex(0x3A86FF), hex(0x1D3557), hex(0x6B3E1E), 0, false},
        {hex(0xFDDCC0), hex(0xF2C230), hex(0xFF5D8F), hex(0x7B2CBF), hex(0x2F80ED), 1, true},
        {hex(0x9A6234), hex(0x24160E), hex(0x2DC653), hex(0x264653), hex(0x3B2314), 2, false},
        {hex(0xE8B27A), hex(0xC0392B), hex(0xFF9F1C), hex(0x2A9D8F), hex(0x2E7D32), 3, true},
    };
    return looks[(c - 1) & 3];
}

namespace {

// Paints the hair that sits behind the head, so it has to run before drawFace fills the head
// ellipse. Styles 0 and 2 have no such hair and draw nothing here.
void hairBack(cairo_t* cr, const PatientLook& lk) {
    if (lk.hairStyle == 1) {  // pigtails
        for (int s : {-1, 1}) {
            ellipse(cr, 160 + s * 128, 190, 34, 58);
            fillStroke(cr, lk.hair, 5);
            circle(cr, 160 + s * 112, 138, 14);
            fillStroke(cr, hex(0xFF5D8F), 4);
        }
    } else if (lk.hairStyle == 3) {  // bob reaching the jaw
        // The block spans x 44 to 276 while the head covers 56 to 264, so a 12-unit rim of hair
        // stays visible on both sides.
        roundRect(cr, 44, 70, 232, 190, 80);
        fillStroke(cr, lk.hair, 5);
    }
}

// Paints the hair over the forehead and must run after the head is filled, or the skin would cover
// it. The outlined styles trace the crown first and then come back along the hairline to close the
// shape.
void hairFront(cairo_t* cr, const PatientLook& lk) {
    cairo_save(cr);
    switch (lk.hairStyle) {
        case 0: {  // short spiky
            cairo_new_path(cr);
            cairo_move_to(cr, 56, 150);
            cairo_curve_to(cr, 50, 70, 110, 40, 160, 42);
            cairo_curve_to(cr, 215, 40, 272, 70, 264, 150);
            // From here the points run back from right to left, jumping between y 96 and 130 to
            // cut the spikes.
            cairo_line_to(cr, 240, 112);
            cairo_line_to(cr, 222, 130);
            cairo_line_to(cr, 200, 100);
            cairo_line_to(cr, 176, 124);
            cairo_line_to(cr, 150, 96);
            cairo_line_to(cr, 126, 124);
            cairo_line_to(cr, 104, 102);
            cairo_line_to(cr, 84, 130);
            cairo_close_path(cr);
            fillStroke(cr, lk.hair, 5);
            break;
        }
        case 1: {  // pigtail girl: centre parting
            cairo_new_path(cr);
            cairo_move_to(cr, 58, 160);
            cairo_curve_to(cr, 48, 70, 110, 44, 160, 46);
            cairo_curve_to(cr, 210, 44, 272, 70, 262, 160);
            cairo_curve_to(cr, 240, 110, 200, 96, 160, 80);
            cairo_curve_to(cr, 120, 96, 80, 110, 58, 160);
            cairo_close_path(cr);
            fillStroke(cr, lk.hair, 5);
            break;
        }
        case 2: {  // curly: ring of puffs
            for (int i = 0; i < 9; ++i) {
                // The nine angles run from 1.05 pi to 1.95 pi, which is the upper half because y
                // grows downwards. The middle puff, i = 4, is at 1.5 pi and lands at (160, 55),
                // the top of the head.
                double a = M_PI * (1.05 + i * 0.9 / 8);
                circle(cr, 160 + 100 * std::cos(a), 150 + 95 * std::sin(a), 30);
                fillStroke(cr, lk.hair, 4);
            }
            // Filled without an outline, this patch hides the puffs' inner outlines and the bare
            // scalp between them.
            ellipse(cr, 160, 88, 92, 40);
            fillOnly(cr, lk.hair);
            break;
        }
        // Style 3 lands here, and so would a style number that has no case of its own.
        default: {  // bob with straight fringe
            cairo_new_path(cr);
            cairo_move_to(cr, 54, 150);
            cairo_curve_to(cr, 50, 60, 120, 40, 160, 40);
            cairo_curve_to(cr, 200, 40, 270, 60, 266, 150);
            cairo_line_to(cr, 250, 118);
            cairo_line_to(cr, 70, 118);
            cairo_close_path(cr);
            fillStroke(cr, lk.hair, 5);
            // a hair clip
            starPath(cr, 232, 96, 18, 8, 5);
            fillStroke(cr, hex(0xFFD23F), 3);
            break;
        }
    }
    cairo_restore(cr);
}

// Draws one eye in one of three ways: a happy arc, a shut lid, or an open eye with an iris and a
// partly lowered lid. happyEyes is tested first, so it wins over lid. side is -1 or 1 and turns
// the lashes outwards.
void eye(cairo_t* cr, const PatientLook& lk, double cx, double cy, const Expression& e, int side) {
    const double rx = 24, ry = 28;
    if (e.happyEyes) {
        cairo_new_path(cr);
        // With y growing downwards, these angles pass over the top of the circle, so the happy eye
        // arches upwards.
        cairo_arc(cr, cx, cy + 8, 20, M_PI * 1.1, M_PI * 1.9);
        strokeOnly(cr, ink::outline, 7);
        return;
    }
    if (e.lid >= 0.95) {
        cairo_new_path(cr);
        // Going backwards from 0.85 pi to 0.15 pi passes through the bottom of the circle, so a
        // shut eye sags where a happy one arches.
        cairo_arc_negative(cr, cx, cy - 10, 24, M_PI * 0.85, M_PI * 0.15);
        strokeOnly(cr, ink::outline, 7);
        if (lk.girl) {
            cairo_move_to(cr, cx + side * 22, cy + 2);
            cairo_line_to(cr, cx + side * 32, cy - 4);
            strokeOnly(cr, ink::outline, 4);
        }
        return;
    }
    ellipse(cr, cx, cy, rx, ry);
    fillStroke(cr, ink::white, 4);
    cairo_save(cr);
    // The clip keeps iris and lid inside the white. With lookX at 1 the iris centre moves 10 and
    // its edge reaches 25, past the clip's half-width of 22.
    ellipse(cr, cx, cy, rx - 2, ry - 2);
    cairo_clip(cr);
    double px = cx + e.lookX * 10, py = cy + e.lookY * 12;
    circle(cr, px, py, 15);
    fillOnly(cr, lk.iris);
    circle(cr, px, py, 8);
    fillOnly(cr, ink::outline);
    circle(cr, px + 5, py - 6, 4.5);
    fillOnly(cr, ink::white);
    if (e.lid > 0) {
        // The lid comes down from the top by its share of the eye's height. At 0.5 the rectangle
        // starts at cy - 30 and is 30 high, so it ends at the middle of the eye.
        cairo_rectangle(cr, cx - rx - 2, cy - ry - 2, 2 * rx + 4, (2 * ry + 4) * e.lid);
        fillOnly(cr, darker(lk.skin, 0.08));
    }
    cairo_restore(cr);
    if (e.lid > 0) {
        double ly = cy - ry + 2 * ry * e.lid;
        // Half the width of the ellipse at the height of the lid edge, so the line ends on the
        // rim. A lid of 0.25 gives ly = cy - 14 and half = 24 * sqrt(0.75), about 20.8. The max
        // keeps a negative value out of sqrt.
        double half = std::sqrt(std::max(0.0, 1 - std::pow((ly - cy) / ry, 2))) * rx;
        cairo_move_to(cr, cx - half, ly);
        cairo_line_to(cr, cx + half, ly);
        strokeOnly(cr, ink::outline, 5);
    }
    // The rim is stroked again because the lid and its edge line were painted over it.
    ellipse(cr, cx, cy, rx, ry);
    strokeOnly(cr, ink::outline, 4);
    if (lk.girl && e.lid < 0.5) {
        cairo_move_to(cr, cx + side * 20, cy - 20);
        cairo_line_to(cr, cx + side * 30, cy - 28);
        strokeOnly(cr, ink::outline, 4);
    }
}

// The sign of e.mouth picks smile or frown and its size widens the mouth; e.open picks between a
// filled, open mouth and a single line. Half the width is 30 at neutral and 44 at either extreme.
void mouth(cairo_t* cr, const Expression& e) {
    const double cx = 160, cy = 238, w = 30 + 14 * std::abs(e.mouth);
    if (e.open > 0.05) {
        double depth = 14 + 26 * e.open;
        cairo_new_path(cr);
        if (e.mouth >= 0) {
            cairo_move_to(cr, cx - w, cy - 4);
            cairo_curve_to(cr, cx - w * 0.6, cy + depth * 1.3, cx + w * 0.6, cy + depth * 1.3, cx + w, cy - 4);
            cairo_close_path(cr);
        } else {
            // The frown mirrors the smile: its corners sit low and the control points pull the
            // curve upwards.
            cairo_move_to(cr, cx - w * 0.8, cy + depth * 0.6);
            cairo_curve_to(cr, cx - w * 0.5, cy - depth * 0.7, cx + w * 0.5, cy - depth * 0.7, cx + w * 0.8, cy + depth * 0.6);
            cairo_close_path(cr);
        }
        fillStroke(cr, hex(0x8C1C2B), 5);
        if (e.mouth >= 0) {
            // The smile's outline is built a second time as a clip, so that the tongue and the
            // teeth cannot spill over the lips.
            cairo_save(cr);
            cairo_move_to(cr, cx - w, cy - 4);
            cairo_curve_to(cr, cx - w * 0.6, cy + depth * 1.3, cx + w * 0.6, cy + depth * 1.3, cx + w, cy - 4);
            cairo_close_path(cr);
            cairo_clip(cr);
            ellipse(cr, cx, cy + depth * 1.05, w * 0.5, depth * 0.45);
            fillOnly(cr, hex(0xFF7A8A));
            cairo_rectangle(cr, cx - w, cy - 6, 2 * w, 9);
            fillOnly(cr, ink::white);
            cairo_restore(cr);
        }
        return;
    }
    cairo_new_path(cr);
    // Positive values lift the corners and push the middle down. At 1 the corners are at y 229.6
    // and the control points at 266; at 0 the line is straight, and negative values turn it over.
    double bend = 28 * e.mouth;
    cairo_move_to(cr, cx - w, cy - bend * 0.3);
    cairo_curve_to(cr, cx - w * 0.4, cy + bend, cx + w * 0.4, cy + bend, cx + w, cy - bend * 0.3);
    strokeOnly(cr, ink::outline, 7);
}

}  // namespace

// Draws in a 320-unit square scaled to size, line widths included. The order is the layering:
// neck, back hair, ears, head, cheeks, front hair, then the features, so moving a step changes
// what hides what.
void drawFace(cairo_t* cr, int character, double size, const Expression& e) {
    const PatientLook& lk = patientLook(character);
    cairo_save(cr);
    cairo_scale(cr, size / 320.0, size / 320.0);
    // neck stub so the head always meets the body below it
    roundRect(cr, 128, 250, 64, 70, 12);
    fillStroke(cr, darker(lk.skin, 0.1), 5);
    hairBack(cr, lk);
    for (int s : {-1, 1}) {
        // The ears are centred on the edge of the head, so the head painted next covers their
        // inner halves.
        circle(cr, 160 + s * 104, 178, 22);
        fillStroke(cr, lk.skin, 5);
    }
    ellipse(cr, 160, 172, 104, 112);
    fillStroke(cr, lk.skin, 6);
    // cheeks
    for (int s : {-1, 1}) {
        ellipse(cr, 160 + s * 64, 212, 20, 12);
        fillOnly(cr, hex(0xFF6B6B, 0.35));
    }
    hairFront(cr, lk);
    // brows
    for (int s : {-1, 1}) {
        double bx = 160 + s * 42;
        // A positive brow raises the inner end and lowers the outer one, for a worried look; a
        // negative one does the reverse. At 1 the inner end is at y 112 and the outer at 126.
        double inner = -e.brow * 12, outer = e.brow * 4;
        cairo_move_to(cr, bx - s * 20, 124 + inner);
        cairo_line_to(cr, bx + s * 20, 122 + outer);
        strokeOnly(cr, darker(lk.hair, 0.25), 7);
    }
    eye(cr, lk, 118, 164, e, -1);
    eye(cr, lk, 202, 164, e, 1);
    // nose
    cairo_new_path(cr);
    cairo_arc(cr, 160, 200, 9, M_PI * 0.1, M_PI * 0.9);
    strokeOnly(cr, darker(lk.skin, 0.35), 5);
    mouth(cr, e);
    if (e.tear) {
        cairo_new_path(cr);
        // A single drop under the eye on the picture's left, drawn last so that it lies over the
        // cheek.
        cairo_move_to(cr, 112, 190);
        cairo_curve_to(cr, 98, 214, 104, 228, 112, 228);
        cairo_curve_to(cr, 120, 228, 126, 214, 112, 190);
        fillStroke(cr, hex(0x7FD1FF), 3);
    }
    cairo_restore(cr);
}

namespace {

// Body in a 400 x 600 box: a short neck at the top (the face's own stub covers the join),
// vest, arms, shorts, legs.
void drawBody(cairo_t* cr, int character, double w, double h) {
    const PatientLook& lk = patientLook(character);
    cairo_save(cr);
    cairo_scale(cr, w / 400.0, h / 600.0);
    Rgb skin = lk.skin;
    // The torso sits this far above where the pictures first had it: a child's neck is short.
    const double up = 50;
    // neck
    roundRect(cr, 168, 0, 64, 90 - up, 14);
    fillStroke(cr, darker(skin, 0.1), 5);
    // arms
    for (int s : {-1, 1}) {
        capsulePath(cr, 200 + s * 92, 118 - up, 200 + s * 150, 350 - up, 30);
        fillStroke(cr, skin, 5);
        circle(cr, 200 + s * 152, 366 - up, 32);
        fillStroke(cr, skin, 5);
    }
    // legs
    for (int s : {-1, 1}) {
        // The hips move up with the torso, but the ankles stay at 556 to meet the shoes, so the
        // legs become longer instead of leaving the ground.
        capsulePath(cr, 200 + s * 42, 420 - up, 200 + s * 46, 556, 31);
        fillStroke(cr, skin, 5);
        ellipse(cr, 200 + s * 52, 576, 44, 20);
        fillStroke(cr, hex(0xEF476F), 5);
    }
    // shorts
    cairo_new_path(cr);
    // Painted after the legs to hide their round tops. The vest follows and overlaps the
    // waistband, from y 310 down to 330.
    cairo_move_to(cr, 110, 360 - up);
    cairo_line_to(cr, 290, 360 - up);
    cairo_line_to(cr, 300, 470 - up);
    cairo_line_to(cr, 212, 470 - up);
    cairo_line_to(cr, 200, 430 - up);
    cairo_line_to(cr, 188, 470 - up);
    cairo_line_to(cr, 100, 470 - up);
    cairo_close_path(cr);
    fillStroke(cr, lk.shorts, 5);
    // vest
    cairo_new_path(cr);
    cairo_move_to(cr, 120, 90 - up);
    cairo_curve_to(cr, 150, 80 - up, 165, 120 - up, 200, 122 - up);
    cairo_curve_to(cr, 235, 120 - up, 250, 80 - up, 280, 90 - up);
    cairo_curve_to(cr, 300, 140 - up, 300, 300 - up, 296, 380 - up);
    cairo_line_to(cr, 104, 380 - up);
    cairo_curve_to(cr, 100, 300 - up, 100, 140 - up, 120, 90 - up);
    cairo_close_path(cr);
    fillStroke(cr, lk.shirt, 5);
    // a big friendly emblem on the vest tells the four apart at a glance
    const char* marks[4] = {"\u2605", "\u2665", "\u25CF", "\u266A"};
    // The index is masked as in patientLook, so a wrapped number still gets the emblem that goes
    // with its colours.
    text(cr, marks[(character - 1) & 3], 200, 250 - up, 90, lighter(lk.shirt, 0.55), 0);
    cairo_restore(cr);
}

}  // namespace

void addPatientArt(Recipes& r) {
    for (int c = 1; c <= 4; ++c) {
        std::string n = std::to_string(c);
        // The recipes run after this loop has moved on, so c is captured by value; a reference
        // would dangle.
        r["char" + n + "_body.png"] = {400, 600, [c](cairo_t* cr, int w, int h) { drawBody(cr, c, w, h); }};
        r["char" + n + "_small_1.png"] = {320, 320, [c](cairo_t* cr, int w, int) { drawFace(cr, c, w, Expression{}); }};
        // These names do not share one pattern, as the double dash and double underscore show, so
        // they are listed instead of being built from n.
        static const char* bigBody[4] = {"char1_Body-Big-Size-Characters-1.png", "char2_Body-Big-Size-Characters--2.png",
                                         "char3_Body-Big-Size-Characters-3.png", "char4_Body-Big-Size-Characters-4.png"};
        static const char* bigFace[4] = {"char1_big__1.png", "char2_big_1.png", "char3_big_1.png", "char4_big_1.png"};
        // The big body and the big face are both 1.6 times the small ones, so head and body keep
        // their proportions. They are redrawn at that size, not enlarged from pixels.
        r[bigBody[c - 1]] = {640, 960, [c](cairo_t* cr, int w, int h) { drawBody(cr, c, w, h); }};
        r[bigFace[c - 1]] = {512, 512, [c](cairo_t* cr, int w, int) { drawFace(cr, c, w, Expression{}); }};
        // portrait button on the character selection screen
        r["select_view_scr_character-" + n + ".png"] = {200, 200, [c, n](cairo_t* cr, int w, int h) {
            const PatientLook& lk = patientLook(c);
            circle(cr, w / 2.0, h / 2.0, w / 2.0 - 5);
            fillStroke(cr, lighter(lk.shirt, 0.45), 8);
            cairo_save(cr);
            // The clip is 4 units inside the disc's edge, which keeps the face off the outer half
            // of the ring.
            circle(cr, w / 2.0, h / 2.0, w / 2.0 - 9);
            cairo_clip(cr);
            // A 150-unit face moved by 25 is centred across the 200-unit button. Both numbers are
            // fixed, so a new button size needs new ones.
            cairo_translate(cr, 25, 28);
            drawFace(cr, c, 150, Expression{0, 0, 0, 0.7, 0.3});
            cairo_restore(cr);
            // The ring is stroked again once the clip is gone, to cover the cut edge of the neck
            // and hair.
            circle(cr, w / 2.0, h / 2.0, w / 2.0 - 5);
            strokeOnly(cr, ink::outline, 8);
            circle(cr, w - 34, h - 34, 26);
            fillStroke(cr, hex(0xFFD23F), 5);
            text(cr, n, w - 34, h - 33, 32, ink::outline);
        }};
    }
}

}  // namespace assetgen
