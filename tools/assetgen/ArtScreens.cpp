// Front screens, the hospital room shared by the treatment scenes, the top-bar buttons,
// and the gift phase's toys.
#include <cmath>

#include "Art.h"

namespace assetgen {

namespace {

// Fills the rectangle from the origin with a vertical blend, replacing what was there since both
// stops are opaque. A caller can pass less than the image height to colour just the upper part, as
// the road does.
void sky(cairo_t* cr, int w, int h, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so ours can be dropped here; without
    // this call the pattern would leak.
    cairo_pattern_destroy(p);
}

// Scatters stars and dots over the area from the origin to w by h. The fixed seed makes a picture
// come out the same on each run, so callers pass different seeds to get different layouts.
void confetti(cairo_t* cr, int w, int h, uint64_t seed, int count, double alpha) {
    Rng rng(seed);
    Rgb cs[5] = {hex(0xFF70A6), hex(0xFFD670), hex(0x70D6FF), hex(0xE9FF70), hex(0xFF9770)};
    for (int i = 0; i < count; ++i) {
        // The random draws happen in a set order: colour, x, y, size. Adding or moving one changes
        // the rest of the picture.
        Rgb c = cs[rng.next() % 5];
        c.a = alpha;
        double x = rng.range(0, w), y = rng.range(0, h), s = rng.range(8, 22);
        // One piece in three is a star, so 60 pieces give 20 stars and 40 dots.
        if (i % 3 == 0)
            starPath(cr, x, y, s, s * 0.45, 5);
        else
            circle(cr, x, y, s * 0.5);
        fillOnly(cr, c);
    }
}

// Round glossy button with a symbol drawn by `symbol` in a 100-unit box.
DrawFn roundButton(Rgb colour, std::function<void(cairo_t*)> symbol) {
    // The lambda outlives this call, so colour and symbol are captured by copy. A reference
    // capture would dangle once the recipe runs.
    return [=](cairo_t* cr, int w, int h) {
        // The 5-unit margin leaves room for the shadow, which sits 4 lower. At 110 pixels the
        // radius is 50 and the shadow ends at 109.
        double r = std::min(w, h) / 2.0 - 5;
        circle(cr, w / 2.0, h / 2.0 + 4, r);
        fillOnly(cr, darker(colour, 0.4));
        circle(cr, w / 2.0, h / 2.0, r);
        fillStroke(cr, colour, 6);
        cairo_save(cr);
        // Maps the symbol's 100-unit box onto the square around the disc, so (50, 50) is the
        // centre. A 130-pixel button has radius 60 and a scale of 1.2.
        cairo_translate(cr, w / 2.0 - r, h / 2.0 - r);
        cairo_scale(cr, r / 50.0, r / 50.0);
        symbol(cr);
        cairo_restore(cr);
        // Drawn after the restore because it works in image units, and last so that the shine also
        // lies over the symbol.
        gloss(cr, w / 2.0, h / 2.0, r);
    };
}

// One outline serves both directions, since s mirrors x about 50. Pointing right, the tail is at
// 24 and the tip at 80; pointing left, they are at 76 and 20.
void arrowSymbol(cairo_t* cr, bool right) {
    cairo_new_path(cr);
    double s = right ? 1 : -1;
    cairo_move_to(cr, 50 - s * 26, 40);
    cairo_line_to(cr, 50 + s * 2, 40);
    cairo_line_to(cr, 50 + s * 2, 24);
    cairo_line_to(cr, 50 + s * 30, 50);
    cairo_line_to(cr, 50 + s * 2, 76);
    cairo_line_to(cr, 50 + s * 2, 60);
    cairo_line_to(cr, 50 - s * 26, 60);
    cairo_close_path(cr);
    fillStroke(cr, ink::white, 4);
}

void speakerSymbol(cairo_t* cr, bool on) {
    cairo_new_path(cr);
    cairo_move_to(cr, 22, 40);
    cairo_line_to(cr, 36, 40);
    cairo_line_to(cr, 54, 24);
    cairo_line_to(cr, 54, 76);
    cairo_line_to(cr, 36, 60);
    cairo_line_to(cr, 22, 60);
    cairo_close_path(cr);
    fillStroke(cr, ink::white, 3);
    if (on) {
        for (int i = 0; i < 2; ++i) {
            // Without a fresh path, cairo_arc would join the second wave to the first with a
            // straight line.
            cairo_new_path(cr);
            cairo_arc(cr, 54, 50, 12 + i * 12, -0.9, 0.9);
            strokeOnly(cr, ink::white, 6);
        }
    } else {
        // Both strokes of the cross are gathered in one path and painted together.
        cairo_move_to(cr, 62, 36);
        cairo_line_to(cr, 82, 64);
        cairo_move_to(cr, 82, 36);
        cairo_line_to(cr, 62, 64);
        strokeOnly(cr, hex(0xFFD6D6), 8);
    }
}

void gearSymbol(cairo_t* cr) {
    starPath(cr, 50, 50, 32, 24, 8, 0);
    fillStroke(cr, ink::white, 3);
    // The hub is filled with the same grey that setting.png uses for its button, so it looks like
    // a hole. If one colour changes, the other has to follow.
    circle(cr, 50, 50, 11);
    fillOnly(cr, hex(0x6C757D));
}

// Draws in a 700 by 620 box stretched to the image, so the normal and the zoomed bed share one
// drawing at scales 1 and 2. Later parts overlap earlier ones: the mattress covers the foot of the
// headboard, and the pillow lies on top.
void bedPicture(cairo_t* cr, int w, int h) {
    // Headboard at the top, pillow, mattress and a blanket over the lower part.
    const double k = w / 700.0;
    cairo_save(cr);
    cairo_scale(cr, k, h / 620.0);
    roundRect(cr, 30, 8, 640, 150, 50);
    fillStroke(cr, hex(0x8D6E63), 8);
    roundRect(cr, 60, 36, 580, 90, 30);
    fillOnly(cr, hex(0xA1887F));
    roundRect(cr, 20, 110, 660, 500, 40);
    fillStroke(cr, hex(0xE9F5DB), 8);
    roundRect(cr, 190, 120, 320, 140, 60);
    fillStroke(cr, ink::white, 6);
    roundRect(cr, 20, 380, 660, 230, 40);
    fillStroke(cr, hex(0x90CAF9), 8);
    for (int i = 1; i < 6; ++i) {
        // Five seams, at x 130 to 570 in steps of 110, are collected here and stroked once after
        // the loop.
        cairo_move_to(cr, 20 + i * 110, 380);
        cairo_line_to(cr, 20 + i * 110, 610);
    }
    strokeOnly(cr, hex(0x64B5F6), 6);
    cairo_restore(cr);
}

// Draws a toy in a 100-unit box centred on (cx, cy) and scaled to s. Several cases begin with a
// bare move_to, so they count on the path being empty, both on entry and after each fill or stroke
// helper.
void toyPicture(cairo_t* cr, int toy, double cx, double cy, double s) {
    cairo_save(cr);
    // The move comes before the scale, so it is measured in the caller's units.
    cairo_translate(cr, cx - s / 2, cy - s / 2);
    cairo_scale(cr, s / 100.0, s / 100.0);
    switch (toy) {
        case 0:  // rubber duck
            ellipse(cr, 48, 66, 38, 24);
            fillStroke(cr, hex(0xFFD60A), 4);
            circle(cr, 62, 36, 20);
            fillStroke(cr, hex(0xFFD60A), 4);
            cairo_move_to(cr, 80, 34);
            cairo_line_to(cr, 96, 40);
            cairo_line_to(cr, 80, 46);
            cairo_close_path(cr);
            fillStroke(cr, hex(0xF77F00), 3);
            circle(cr, 66, 31, 4);
            fillOnly(cr, ink::outline);
            break;
        case 1:  // fish
            ellipse(cr, 44, 50, 34, 22);
            fillStroke(cr, hex(0xFF9F1C), 4);
            cairo_move_to(cr, 74, 50);
            cairo_line_to(cr, 96, 30);
            cairo_line_to(cr, 96, 70);
            cairo_close_path(cr);
            fillStroke(cr, hex(0xFF6B35), 4);
            circle(cr, 28, 45, 5);
            fillOnly(cr, ink::outline);
            cairo_move_to(cr, 46, 32);
            cairo_line_to(cr, 46, 68);
            strokeOnly(cr, hex(0xFFBF69), 4);
            break;
        case 2:  // fox
            cairo_move_to(cr, 16, 14);
            cairo_line_to(cr, 40, 36);
            cairo_line_to(cr, 60, 36);
            cairo_line_to(cr, 84, 14);
            cairo_line_to(cr, 88, 50);
            cairo_line_to(cr, 50, 90);
            cairo_line_to(cr, 12, 50);
            cairo_close_path(cr);
            fillStroke(cr, hex(0xF3722C), 4);
            // The white muzzle shares its lowest point with the head and has no outline, so the
            // two shapes meet at the chin.
            cairo_move_to(cr, 24, 56);
            cairo_line_to(cr, 50, 90);
            cairo_line_to(cr, 76, 56);
            cairo_line_to(cr, 50, 66);
            cairo_close_path(cr);
            fillOnly(cr, ink::white);
            circle(cr, 50, 86, 6);
            fillOnly(cr, ink::outline);
            for (int sx : {36, 64}) {
                circle(cr, sx, 50, 5);
                fillOnly(cr, ink::outline);
            }
            break;
        case 3:  // star
            starPath(cr, 50, 54, 46, 20, 5);
            fillStroke(cr, hex(0xFFD60A), 5);
            for (int sx : {40, 60}) {
                circle(cr, sx, 52, 4);
                fillOnly(cr, ink::outline);
            }
            cairo_new_path(cr);
            // From 0.3 to pi - 0.3 the arc runs through the bottom of the circle, which makes it a
            // smile.
            cairo_arc(cr, 50, 60, 8, 0.3, M_PI - 0.3);
            strokeOnly(cr, ink::outline, 3);
            break;
        case 4:  // teddy bear
            for (int sx : {24, 76}) {
                circle(cr, sx, 20, 12);
                fillStroke(cr, hex(0xA0522D), 4);
            }
            // The body goes before the head, which then covers it from y 44 to 64. The ears came
            // first so that the head hides their lower edges.
            circle(cr, 50, 70, 26);
            fillStroke(cr, hex(0xA0522D), 4);
            circle(cr, 50, 38, 26);
            fillStroke(cr, hex(0xA0522D), 4);
            ellipse(cr, 50, 46, 12, 9);
            fillOnly(cr, hex(0xDEB887));
            circle(cr, 50, 43, 4);
            fillOnly(cr, ink::outline);
            for (int sx : {40, 60}) {
                circle(cr, sx, 32, 4);
                fillOnly(cr, ink::outline);
            }
            break;
        case 5:  // car
            roundRect(cr, 8, 44, 84, 28, 10);
            fillStroke(cr, hex(0xE63946), 4);
            // The cabin reaches down to y 50, over the car body that starts at 44, so there is no
            // gap between them.
            roundRect(cr, 26, 24, 46, 26, 10);
            fillStroke(cr, hex(0xE63946), 4);
            roundRect(cr, 32, 29, 34, 16, 5);
            fillOnly(cr, hex(0xBDE0FE));
            for (int sx : {28, 72}) {
                circle(cr, sx, 74, 12);
                fillStroke(cr, hex(0x343A40), 4);
                circle(cr, sx, 74, 5);
                fillOnly(cr, hex(0xADB5BD));
            }
            break;
        case 6:  // ball
            circle(cr, 50, 50, 42);
            fillStroke(cr, hex(0x3A86FF), 4);
            // The stripe is a plain rectangle, and the clip bends its ends to the ball. It paints
            // over part of the outline, so that is stroked again after the restore.
            cairo_save(cr);
            circle(cr, 50, 50, 42);
            cairo_clip(cr);
            cairo_rectangle(cr, 8, 38, 84, 24);
            fillOnly(cr, hex(0xFFD60A));
            cairo_restore(cr);
            circle(cr, 50, 50, 42);
            strokeOnly(cr, ink::outline, 4);
            gloss(cr, 50, 50, 42);
            break;
        case 7:  // robot
            roundRect(cr, 24, 16, 52, 40, 10);
            fillStroke(cr, hex(0xADB5BD), 4);
            roundRect(cr, 18, 58, 64, 36, 10);
            fillStroke(cr, hex(0x4CC9F0), 4);
            for (int sx : {38, 62}) {
                circle(cr, sx, 34, 7);
                fillStroke(cr, hex(0xFFD60A), 3);
            }
            cairo_move_to(cr, 50, 16);
            cairo_line_to(cr, 50, 4);
            strokeOnly(cr, ink::outline, 4);
            circle(cr, 50, 4, 4);
            fillOnly(cr, hex(0xE63946));
            break;
        // Index 8 is the rocket, and so is a number without its own case, so a new toy needs a
        // case above this one.
        default:  // rocket
            cairo_move_to(cr, 50, 4);
            // The hull is closed by the last curve coming back to the nose at (50, 4), not by
            // cairo_close_path.
            cairo_curve_to(cr, 76, 24, 72, 64, 66, 78);
            cairo_line_to(cr, 34, 78);
            cairo_curve_to(cr, 28, 64, 24, 24, 50, 4);
            fillStroke(cr, ink::white, 4);
            circle(cr, 50, 40, 9);
            fillStroke(cr, hex(0x70D6FF), 4);
            for (int s : {-1, 1}) {
                cairo_move_to(cr, 50 + s * 16, 60);
                cairo_line_to(cr, 50 + s * 30, 86);
                cairo_line_to(cr, 50 + s * 14, 80);
                cairo_close_path(cr);
                fillStroke(cr, hex(0xE63946), 4);
            }
            cairo_move_to(cr, 40, 80);
            cairo_line_to(cr, 50, 98);
            cairo_line_to(cr, 60, 80);
            cairo_close_path(cr);
            fillStroke(cr, hex(0xF77F00), 3);
            break;
    }
    cairo_restore(cr);
}

// Draws the name board with its top edge 10 units below top and its bottom edge at top + 200. The
// title recipes raise image height and top together: 300 with 40, 350 with 90 and 400 with 140
// leave 60 units under the board each time.
void titleWords(cairo_t* cr, int w, double top, const char* subtitle) {
    roundRect(cr, 20, top + 10, w - 40, 190, 60);
    fillStroke(cr, hex(0xFFD166), 9);
    text(cr, "Tumblewick", w / 2.0, top + 90, 96, hex(0xEF476F), 7, ink::outline, Weight::Bold, w - 80);
    text(cr, subtitle, w / 2.0, top + 170, 48, hex(0x118AB2), 4, ink::white, Weight::Bold, w - 120);
    starPath(cr, 46, top + 30, 30, 13, 5);
    fillStroke(cr, hex(0xFFFFFF), 5);
    starPath(cr, w - 46, top + 30, 30, 13, 5);
    fillStroke(cr, hex(0xFFFFFF), 5);
}

}  // namespace

// Registers a size and a drawing function under each file name; the painting happens when a recipe
// is run. Names are keys, so using one twice would replace the earlier entry. Odd spellings are
// part of the key and must stay as they are.
void addScreenArt(Recipes& r) {
    // ---- splash ----
    r["splash_brimtaro_portarit.png"] = {768, 1024, [](cairo_t* cr, int w, int h) {
        sky(cr, w, h, hex(0x5E60CE), hex(0x48BFE3));
        // Confetti goes on before the emblem and the lettering, so no piece covers them.
        confetti(cr, w, h, 1, 60, 0.5);
        circle(cr, w / 2.0, 470, 190);
        fillStroke(cr, hex(0xFFFFFF), 10);
        starPath(cr, w / 2.0, 470, 150, 64, 5);
        fillStroke(cr, hex(0xFFD166), 8);
        // The wordmark stays clear of the lower third, where the play picture sits.
        text(cr, "BRIMTARO", w / 2.0, 150, 96, ink::white, 6, ink::outline);
        text(cr, "games for little hands", w / 2.0, 225, 38, hex(0xFFFBEA), 3, ink::outline);
    }};
    r["play_portrait.png"] = {300, 130, [](cairo_t* cr, int w, int h) {
        // The dark shape has the same size as the green one but sits 6 units lower, so it shows as
        // a thick lower edge.
        roundRect(cr, 8, 14, w - 16, h - 22, 50);
        fillOnly(cr, hex(0x1B5E20));
        roundRect(cr, 8, 8, w - 16, h - 22, 50);
        fillStroke(cr, hex(0x2DC653), 7);
        cairo_move_to(cr, 56, 34);
        cairo_line_to(cr, 96, 58);
        cairo_line_to(cr, 56, 82);
        cairo_close_path(cr);
        fillStroke(cr, ink::white, 4);
        text(cr, "PLAY", 186, 58, 56, ink::white, 4);
    }};
    // ---- title ----
    r["mainscr_bg.png"] = {768, 1024, [](cairo_t* cr, int w, int h) {
        sky(cr, w, h, hex(0x8ECAE6), hex(0xE0FBFC));
        for (int i = 0; i < 4; ++i) {
            // Even clouds are placed at y 560 and odd ones at 480, which staggers the row.
            cloudPath(cr, 120 + i * 190, 560 - (i % 2) * 80, 200, 90);
            fillOnly(cr, hex(0xFFFFFF, 0.9));
        }
        cairo_rectangle(cr, 0, 760, w, h - 760);
        fillOnly(cr, hex(0x95D5B2));
        // the hospital
        roundRect(cr, 60, 600, 300, 260, 20);
        fillStroke(cr, ink::white, 7);
        // The tower ends at y 620, 20 units inside the main block, and is painted later so that it
        // hides the roof line there.
        roundRect(cr, 170, 540, 80, 80, 16);
        fillStroke(cr, ink::white, 6);
        text(cr, "+", 210, 582, 80, hex(0xE63946), 0);
        for (int i = 0; i < 3; ++i) {
            roundRect(cr, 90 + i * 90, 650, 60, 60, 10);
            fillStroke(cr, hex(0xBDE0FE), 5);
        }
        roundRect(cr, 180, 770, 60, 90, 10);
        fillStroke(cr, hex(0x90CAF9), 5);
        // The height passed is 500, not h, so the pieces are placed in the upper part of the
        // picture, above the building.
        confetti(cr, w, 500, 2, 30, 0.6);
    }};
    r["mainscr_tumblewick2.png"] = {620, 300, [](cairo_t* cr, int w, int) { titleWords(cr, w, 40, "Little Doctor"); }};
    r["mainscr_spanish.png"] = {620, 350, [](cairo_t* cr, int w, int) { titleWords(cr, w, 90, "Peque\u00f1o Doctor"); }};
    r["mainscr_russian.png"] = {620, 400, [](cairo_t* cr, int w, int) { titleWords(cr, w, 140, "\u041c\u0430\u043b\u0435\u043d\u044c\u043a\u0438\u0439 \u0434\u043e\u043a\u0442\u043e\u0440"); }};
    r["mainscr_japanise.png"] = {620, 300, [](cairo_t* cr, int w, int) { titleWords(cr, w, 40, "Little Doctor \u00b7 JA"); }};
    r["mainscr_tumblewick3.png"] = {700, 380, [](cairo_t* cr, int w, int h) {
        // ropes and a board hanging from the top edge
        for (double x : {120.0, double(w) - 120}) {
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x, 60);
            strokeOnly(cr, hex(0x8D6E63), 10);
        }
        // The board starts at y 40 while the ropes run to 60, so it covers their ends.
        roundRect(cr, 10, 40, w - 20, h - 50, 50);
        fillStroke(cr, hex(0xFF8FAB), 10);
        // The inner panel is inset by 24 on all four sides, so changes to the outer board's
        // margins need the same change here.
        roundRect(cr, 34, 64, w - 68, h - 98, 36);
        fillStroke(cr, hex(0xFFE5EC), 5);
    }};
    r["mainscr_play-2.png"] = {280, 150, [](cairo_t* cr, int w, int h) {
        roundRect(cr, 8, 16, w - 16, h - 24, 60);
        fillOnly(cr, hex(0x1B5E20));
        roundRect(cr, 8, 8, w - 16, h - 24, 60);
        fillStroke(cr, hex(0x2DC653), 8);
        cairo_move_to(cr, 46, 40);
        cairo_line_to(cr, 96, 70);
        cairo_line_to(cr, 46, 100);
        cairo_close_path(cr);
        fillStroke(cr, ink::white, 5);
        text(cr, "PLAY", 178, 70, 64, ink::white, 5);
    }};
    r["mainscr_play1.png"] = {300, 90, [](cairo_t* cr, int w, int h) {
        // A faint shadow that has to be painted before the plank, which then leaves just its lower
        // rim in view.
        ellipse(cr, w / 2.0, h / 2.0 + 10, w / 2.0 - 10, h / 2.0 - 20);
        fillOnly(cr, hex(0x000000, 0.2));
        roundRect(cr, 30, 10, w - 60, h - 30, 24);
        fillStroke(cr, hex(0xA0522D), 6);
    }};
    r["mainscr_sound-onn.png"] = {130, 130, roundButton(hex(0x3A86FF), [](cairo_t* cr) { speakerSymbol(cr, true); })};
    r["mainscr_sound-off.png"] = {130, 130, roundButton(hex(0x8D99AE), [](cairo_t* cr) { speakerSymbol(cr, false); })};
    r["mainscr_small-stand.png"] = {170, 70, [](cairo_t* cr, int w, int h) {
        roundRect(cr, 20, 8, w - 40, h - 16, 20);
        fillStroke(cr, hex(0xA0522D), 6);
    }};
    // ---- character selection ----
    r["select_view_scr_bg.png"] = {768, 1024, [](cairo_t* cr, int w, int h) {
        sky(cr, w, h, hex(0xFFE5EC), hex(0xFFC2D1));
        // Eight stripes with a 96-unit step fill the width of 768: 48 of white, then 48 of plain
        // background.
        for (int i = 0; i < 8; ++i) {
            cairo_rectangle(cr, i * 96, 0, 48, h);
            fillOnly(cr, hex(0xFFFFFF, 0.25));
        }
        text(cr, "Who is poorly today?", 250, 60, 40, ink::white, 4, hex(0xC9184A));
    }};
    r["select_view_scr_shelf.png"] = {768, 220, [](cairo_t* cr, int w, int h) {
        // The first 40 rows are left transparent above the shelf's top, apart from half the width
        // of its outline.
        cairo_rectangle(cr, 0, 40, w, 60);
        fillStroke(cr, hex(0xB08968), 6);
        cairo_rectangle(cr, 0, 100, w, h - 100);
        fillStroke(cr, hex(0x7F5539), 6);
        for (int i = 0; i < 4; ++i) {
            // Drawers start every 190 units and are 150 wide, so the last one ends at 750. The
            // knob's offset of 105 is the drawer's left edge plus half its width.
            roundRect(cr, 30 + i * 190, 130, 150, 70, 12);
            fillStroke(cr, hex(0x9C6644), 4);
            circle(cr, 105 + i * 190, 165, 8);
            fillOnly(cr, hex(0xFFD166));
        }
    }};
    r["select_view_scr_tool-1.png"] = {90, 150, [](cairo_t* cr, int w, int h) {  // medicine bottle
        roundRect(cr, 10, 40, w - 20, h - 46, 18);
        fillStroke(cr, hex(0xF77F00, 0.9), 5);
        // The cap ends at y 44, just over the top of the bottle at 40, and is painted second to
        // cover the join.
        roundRect(cr, 22, 8, w - 44, 36, 8);
        fillStroke(cr, ink::white, 5);
        roundRect(cr, 18, 70, w - 36, 50, 8);
        fillStroke(cr, ink::white, 3);
        text(cr, "+", w / 2.0, 95, 40, hex(0xE63946), 0);
    }};
    r["select_view_scr_tool-2.png"] = {170, 140, [](cairo_t* cr, int w, int h) {  // first-aid kit
        // The handle is a whole ring; the case painted next starts at y 30 and hides its lower
        // part.
        roundRect(cr, 50, 6, 70, 40, 12);
        strokeOnly(cr, ink::outline, 10);
        roundRect(cr, 8, 30, w - 16, h - 36, 18);
        fillStroke(cr, ink::white, 6);
        // The two bars of the cross go into one path. They run in the same direction, so under
        // cairo's default winding rule the overlap in the middle is filled as well.
        cairo_rectangle(cr, w / 2.0 - 14, 50, 28, 70);
        cairo_rectangle(cr, w / 2.0 - 35, 71, 70, 28);
        fillOnly(cr, hex(0xE63946));
    }};
    // The toy's box of 150 is wider than the image, but the bear uses just 12 to 88 of its 100
    // units, so it spans about x 13 to 127 and fits.
    r["select_view_scr_tool-3.png"] = {140, 170, [](cairo_t* cr, int w, int h) { toyPicture(cr, 4, w / 2.0, h / 2.0, 150); }};
    // ---- phase selection ----
    r["phase_select_scr_bg.png"] = {768, 1024, [](cairo_t* cr, int w, int h) {
        sky(cr, w, h, hex(0xCDB4DB), hex(0xBDE0FE));
        confetti(cr, w, h, 3, 40, 0.35);
        text(cr, "Choose a treatment", w / 2.0, 960, 48, ink::white, 4, hex(0x5E60CE));
    }};
    struct PhaseCard { Icon icon; Rgb colour; };
    // The position in this array sets both the file number and the number printed on the card:
    // entry 0 becomes phase-1 and shows a 1. Reordering the entries therefore changes which
    // picture belongs to which phase.
    PhaseCard cards[5] = {{Icon::Tweezers, hex(0x48CAE4)}, {Icon::Germ, hex(0x80ED99)}, {Icon::XRay, hex(0x4895EF)},
                          {Icon::Gift, hex(0xFF8FAB)}, {Icon::Palette, hex(0xFFD166)}};
    for (int i = 0; i < 5; ++i) {
        // Copied so that the lambda can hold its own card; the array is gone by the time the
        // recipe is run.
        PhaseCard c = cards[i];
        r["phase_select_scr_phase-" + std::to_string(i + 1) + ".png"] = {210, 230, [c, i](cairo_t* cr, int w, int h) {
            roundRect(cr, 8, 14, w - 16, h - 20, 36);
            fillOnly(cr, darker(c.colour, 0.4));
            roundRect(cr, 8, 6, w - 16, h - 20, 36);
            fillStroke(cr, c.colour, 7);
            roundRect(cr, 26, 24, w - 52, 130, 26);
            fillOnly(cr, hex(0xFFFFFF, 0.8));
            // The white panel runs from y 24 to 154, and 89 is its middle.
            drawIcon(cr, c.icon, w / 2.0, 89, 120);
            text(cr, std::to_string(i + 1), w / 2.0, h - 46, 56, ink::white, 5);
        }};
    }
    // ---- treatment room ----
    r["general_road.png"] = {768, 200, [](cairo_t* cr, int w, int h) {
        // sky, houses and trees, then the road; seamless left to right (two pieces tile)
        sky(cr, w, 120, hex(0x8ECAE6), hex(0xCAF0F8));
        Rng rng(5);
        for (int i = 0; i < 6; ++i) {
            double x = 20 + i * 128;
            // The colour takes one random number and the height in the next line takes another, so
            // this order decides how all six houses look.
            Rgb c = mix(hex(0xFFB4A2), hex(0xB5838D), rng.uniform());
            // The tops vary between y 40 and 60 and the height is fixed, so the bottoms end
            // between 130 and 150. The road painted afterwards from y 120 hides that uneven edge.
            roundRect(cr, x, 40 + rng.range(0, 20), 86, 90, 6);
            fillStroke(cr, c, 4);
            // Both windows join one path for the single fill below. At y 70 they stay inside the
            // wall even when the house starts at 60.
            roundRect(cr, x + 18, 70, 20, 20, 3);
            roundRect(cr, x + 50, 70, 20, 20, 3);
            fillOnly(cr, hex(0xFFF3B0));
            circle(cr, x + 110, 96, 18);
            fillStroke(cr, hex(0x52B788), 3);
        }
        cairo_rectangle(cr, 0, 120, w, h - 120);
        fillOnly(cr, hex(0x495057));
        for (int i = 0; i < 8; ++i) {
            // Dashes and gaps are both 48 long. The first dash starts at 24 and the last ends 24
            // before the right edge, so the rhythm continues when a second copy is placed
            // alongside.
            cairo_rectangle(cr, 24 + i * 96, 156, 48, 10);
            fillOnly(cr, hex(0xFFFFFF));
        }
        cairo_rectangle(cr, 0, 120, w, 8);
        fillOnly(cr, hex(0xADB5BD));
    }};
    r["general_background.png"] = {768, 1024, [](cairo_t* cr, int w, int h) {
        // hospital room; the window band at the top is left clear so the road shows
        cairo_rectangle(cr, 0, 0, w, h);
        fillOnly(cr, hex(0xD8F3DC));
        for (int i = 0; i < 16; ++i) {
            cairo_rectangle(cr, i * 48, 200, 24, h - 200);
            fillOnly(cr, hex(0xFFFFFF, 0.25));
        }
        // The floor is painted after the stripes and covers their lower ends.
        cairo_rectangle(cr, 0, h - 140, w, 140);
        fillOnly(cr, hex(0xB7E4C7));
        // Clearing sets the window to fully transparent, whatever the current colour is, so it
        // must come after the wall has been painted and needs an image with alpha.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        roundRect(cr, 40, 22, w - 80, 130, 14);
        cairo_fill(cr);
        // Without going back to the normal operator, the frame and everything after it would erase
        // instead of paint.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // cairo_fill used up the path, so the window shape is built again for the frame.
        roundRect(cr, 40, 22, w - 80, 130, 14);
        strokeOnly(cr, ink::white, 16);
        for (int i = 1; i < 4; ++i) {
            // Three bars split the opening into four panes. With a width of 768 a pane is 172,
            // which puts the bars at x 212, 384 and 556.
            cairo_move_to(cr, 40 + i * (w - 80) / 4.0, 22);
            cairo_line_to(cr, 40 + i * (w - 80) / 4.0, 152);
        }
        strokeOnly(cr, ink::white, 10);
        // curtains
        for (double x : {10.0, double(w) - 60}) {
            roundRect(cr, x, 8, 50, 170, 20);
            fillStroke(cr, hex(0xFF8FAB), 5);
        }
        // a heart monitor on the wall
        roundRect(cr, 560, 240, 150, 110, 14);
        fillStroke(cr, hex(0x343A40), 6);
        // The trace keeps to a baseline at y 300, jumps up to 270 and dips to 326. It starts and
        // ends 14 units inside the screen.
        cairo_move_to(cr, 574, 300);
        cairo_line_to(cr, 610, 300);
        cairo_line_to(cr, 622, 270);
        cairo_line_to(cr, 636, 326);
        cairo_line_to(cr, 648, 300);
        cairo_line_to(cr, 696, 300);
        strokeOnly(cr, hex(0x06D6A0), 5);
    }};
    r["general_bad.png"] = {700, 620, [](cairo_t* cr, int w, int h) { bedPicture(cr, w, h); }};
    // Twice the size of general_bad.png in both directions, and drawn afresh so that its edges
    // stay sharp when zoomed.
    r["general_Zoom-Bad.png"] = {1400, 1240, [](cairo_t* cr, int w, int h) { bedPicture(cr, w, h); }};
    // ---- top bar ----
    r["setting.png"] = {110, 110, roundButton(hex(0x6C757D), gearSymbol)};
    r["menu.png"] = {110, 110, roundButton(hex(0xF77F00), [](cairo_t* cr) {
        for (int i = 0; i < 3; ++i) {
            // The bars start at y 30, 46 and 62, which leaves gaps of 7 and centres the group in
            // the button.
            roundRect(cr, 26, 30 + i * 16, 48, 9, 4);
            fillOnly(cr, ink::white);
        }
    })};
    r["sound-on.png"] = {110, 110, roundButton(hex(0x3A86FF), [](cairo_t* cr) { speakerSymbol(cr, true); })};
    r["sound-off.png"] = {110, 110, roundButton(hex(0x8D99AE), [](cairo_t* cr) { speakerSymbol(cr, false); })};
    r["share.png"] = {110, 110, roundButton(hex(0x9B5DE5), [](cairo_t* cr) {
        double pts[3][2] = {{32, 50}, {68, 30}, {68, 70}};
        // A single line from the upper dot through the left one to the lower. It is drawn before
        // the dots so that they cover its ends and the corner.
        cairo_move_to(cr, 68, 30);
        cairo_line_to(cr, 32, 50);
        cairo_line_to(cr, 68, 70);
        strokeOnly(cr, ink::white, 6);
        for (auto& p : pts) {
            circle(cr, p[0], p[1], 10);
            fillOnly(cr, ink::white);
        }
    })};
    r["next.png"] = {120, 120, roundButton(hex(0x2DC653), [](cairo_t* cr) { arrowSymbol(cr, true); })};
    r["privios.png"] = {120, 120, roundButton(hex(0xEF476F), [](cairo_t* cr) { arrowSymbol(cr, false); })};
    r["home.png"] = {110, 110, roundButton(hex(0x118AB2), [](cairo_t* cr) {
        // Roof and walls are one outline: the eaves reach x 20 and 80, then step in to walls at 28
        // and 72.
        cairo_move_to(cr, 50, 22);
        cairo_line_to(cr, 80, 50);
        cairo_line_to(cr, 72, 50);
        cairo_line_to(cr, 72, 76);
        cairo_line_to(cr, 28, 76);
        cairo_line_to(cr, 28, 50);
        cairo_line_to(cr, 20, 50);
        cairo_close_path(cr);
        fillStroke(cr, ink::white, 3);
    })};
    // ---- gift phase ----
    r["phase4_toy_gift-box.png"] = {210, 210, [](cairo_t* cr, int w, int) { drawIcon(cr, Icon::Gift, w / 2.0, w / 2.0, w - 10); }};
    // Files count from 1 and toys from 0, so number 1 is the duck and number 9 the rocket. The
    // loose toy and its thumbnail use the same index, which keeps the two in step. Raising the
    // limit without a new case in toyPicture would just repeat the rocket.
    for (int i = 0; i < 9; ++i) {
        std::string n = std::to_string(i + 1);
        r["phase4_toy_or_" + n + ".png"] = {170, 170, [i](cairo_t* cr, int w, int h) { toyPicture(cr, i, w / 2.0, h / 2.0, w - 10); }};
        r["phase4_toy_thumb_" + n + ".png"] = {200, 190, [i](cairo_t* cr, int w, int h) {
            roundRect(cr, 8, 8, w - 16, h - 16, 30);
            // This card passes a pink outline colour of its own, while the toy on top keeps the
            // outlines that toyPicture gives it.
            fillStroke(cr, hex(0xFFF1E6), 7, hex(0xFF8FAB));
            toyPicture(cr, i, w / 2.0, h / 2.0, 140);
        }};
    }
}

}  // namespace assetgen
