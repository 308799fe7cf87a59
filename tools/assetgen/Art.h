#pragma once
// The pictures of the placeholder pack: one recipe (size + drawing) per file name.
#include <cairo.h>

#include <functional>
#include <map>
#include <string>

#include "Paint.h"

namespace assetgen {

using DrawFn = std::function<void(cairo_t*, int width, int height)>;

struct PictureRecipe {
    int width = 0;
    int height = 0;
    DrawFn draw;
};

using Recipes = std::map<std::string, PictureRecipe>;

// Every picture file the generator knows how to draw, by file name.
const Recipes& pictureRecipes();

// Patients.
struct Expression {
    double lid = 0;        // 0 open .. 1 closed
    double lookX = 0;      // -1 left .. 1 right
    double lookY = 0;      // -1 up .. 1 down (picture space)
    double mouth = 0.25;   // -1 frown .. 1 big smile
    double open = 0;       // 0 closed mouth .. 1 wide open
    double brow = 0;       // 0 relaxed .. 1 worried
    bool happyEyes = false;
    bool tear = false;
};

// A patient's head (with hair and a neck stub) filling a size x size square.
void drawFace(cairo_t* cr, int character, double size, const Expression& e);

// Shared icons used by panel buttons, hints, pads and menu cards. Drawn centred on
// (cx, cy) fitting a box of `size`.
enum class Icon {
    Tweezers, Bandage, Cotton, Tube, Ice, Suction, Laser, Zapper, Germ, Magnifier, XRay,
    BoneSetter, BandageRoll, Plaster, Gift, Palette, Joystick, Thorn, Bone, Dust,
};
void drawIcon(cairo_t* cr, Icon icon, double cx, double cy, double size);

// Registration of each family of pictures.
void addPatientArt(Recipes& r);
void addTreatmentArt(Recipes& r);
void addScreenArt(Recipes& r);
void addStudioArt(Recipes& r);

// Character looks shared by the patient pictures and the portraits.
struct PatientLook {
    Rgb skin, hair, shirt, shorts, iris;
    int hairStyle;  // 0 short spiky, 1 pigtails, 2 curly, 3 bob with fringe
    bool girl;
};
const PatientLook& patientLook(int character);

}  // namespace assetgen
