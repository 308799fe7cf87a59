/*
 * Builds game art bundles in memory: trimmed, packed face sprite sheets and particle emitter
 * files, each with its property list, PNG bytes and raw RGBA pixels. makeSheet reads a character
 * and kind from the requested names, draws each face, cuts away its empty border, places the
 * pieces in rows and writes the rectangles a loader needs to put them back. makeParticle looks its
 * recipe up by file name, draws a small texture and writes the recipe as key and value pairs, with
 * the PNG also embedded as text. Both return false with a message for names they don't recognise,
 * before touching any other output.
 */
#include "Pack.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "Art.h"

namespace assetgen {

namespace {

// Ends inside an open plist element, so each caller has to append the closing tag itself.
std::string plistHeader() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n";
}

// Covers the three characters that matter in element text. Quotes pass through unchanged, so the
// result is meant for text between tags, not for attribute values.
std::string xmlEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '&') o += "&amp;";
        else if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else o += c;
    }
    return o;
}

// The expression of frame `index` (1-based) of a sheet kind.
Expression frameExpression(const std::string& kind, int index) {
    // Starts from the default expression and changes only what a kind needs, so an unlisted kind
    // gives the default face.
    Expression e;
    if (kind == "blk") {
        static const double lids[5] = {0, 0.55, 1, 0.55, 0};
        // The index counts from 1 and the table from 0: frame 3 reads lids[2], which is 1, and
        // frames 1 and 5 both read 0, so the blink starts and ends alike.
        e.lid = lids[index - 1];
    } else if (kind == "zblk") {
        static const double lids[4] = {0.55, 1, 0.55, 0};  // ends open: the zoom face keeps it
        e.lid = lids[index - 1];
    } else if (kind == "hpy") {
        // The smile grows evenly from 0.63 at frame 1 to 1.17 at frame 4. The mouth opens only
        // from frame 3, at 0.45 and then 0.65.
        e.mouth = 0.45 + 0.18 * index;
        e.open = index >= 3 ? 0.45 + 0.2 * (index - 3) : 0;
        e.happyEyes = index == 4;
        e.lid = index == 3 ? 0.2 : 0;
    } else if (kind == "sad") {
        // Steps downward from -0.35 at frame 1 to -0.85 at frame 3, while the brow rises from 0.5
        // to 1.
        e.mouth = -0.35 - 0.25 * (index - 1);
        e.brow = 0.5 + 0.25 * (index - 1);
        e.open = index == 3 ? 0.35 : 0;
        e.tear = index >= 2;
        e.lid = index == 3 ? 0.35 : 0.15;
    } else if (kind == "lka") {
        // 1 left, 2 up, 3 right, 4 down
        static const double dx[4] = {-1, 0, 1, 0}, dy[4] = {0, -1, 0, 1};
        e.lookX = dx[index - 1];
        e.lookY = dy[index - 1];
    }
    return e;
}

// One trimmed picture plus what is needed to restore its place: left, top, w and h locate it
// inside the srcW by srcH canvas, while x and y are its spot on the sheet, filled in by the
// packing loop.
struct Frame {
    std::string name;
    std::vector<uint8_t> rgba;  // trimmed
    int srcW, srcH, left, top, w, h;
    int x = 0, y = 0;
};

}  // namespace

bool makeSheet(const std::string& plistName, const std::vector<std::string>& frameNames, SheetFiles& out,
               std::string& error) {
    int character = 0;
    char kindBuf[16] = {0};
    // "char2_blk.plist" gives character 2 and kind "blk". The width of 15 leaves room for the
    // terminating zero in the 16-byte buffer, and the set admits lower-case letters only.
    if (std::sscanf(plistName.c_str(), "char%d_%15[a-z].plist", &character, kindBuf) != 2 || character < 1 || character > 4) {
        error = "unknown sprite sheet " + plistName;
        return false;
    }
    std::string kind = kindBuf;
    const int size = kind == "zblk" ? 512 : 320;
    std::vector<Frame> frames;
    for (const std::string& fn : frameNames) {
        int c = 0, index = 0;
        char k[16] = {0};
        // A frame has to repeat the sheet's character and kind: "char2_blk_3.png" fits
        // "char2_blk.plist", but "char1_blk_3.png" stops the whole sheet with an error.
        if (std::sscanf(fn.c_str(), "char%d_%15[a-z]_%d.png", &c, k, &index) != 3 || c != character || kind != k ||
            index < 1 || index > 5) {
            error = "frame " + fn + " does not belong to " + plistName;
            return false;
        }
        Picture pic(size, size);
        drawFace(pic.cr(), character, size, frameExpression(kind, index));
        int bx, by, bw, bh;
        pic.opaqueBounds(bx, by, bw, bh);
        // Keep the trim symmetric in parity so the centre offset stays a whole pixel.
        auto evenMargins = [size](int& start, int& length) {
            // Compares the far margin with the near one. With size 320, start 10 and length 301
            // they are 9 and 10, an odd difference, so length becomes 302. As size is even, this
            // amounts to making the length even, which lets the halvings in the offset formulas
            // below come out exact.
            if ((size - start - length - start) % 2 == 0) return;
            // Growing takes in one more line of the canvas rather than cutting drawn pixels. When
            // the box already touches the far edge, an odd length means start is odd too, so it is
            // at least 1 and can step back.
            if (start + length < size) ++length;   // grow into the right/bottom margin
            else { --start; ++length; }            // or into the left/top one
        };
        evenMargins(bx, bw);
        evenMargins(by, bh);
        std::vector<uint8_t> full = pic.rgba();
        Frame f{fn, {}, size, size, bx, by, bw, bh};
        f.rgba.resize(size_t(bw) * bh * 4);
        // Copied row by row because the strides differ: a source row is size pixels wide, a
        // trimmed row only bw.
        for (int y = 0; y < bh; ++y)
            std::copy_n(&full[(size_t(by + y) * size + bx) * 4], size_t(bw) * 4, &f.rgba[size_t(y) * bw * 4]);
        frames.push_back(std::move(f));
    }
    // Shelf packing, 2 px apart, at most three frames a row.
    const int pad = 2, perRow = 3;
    // x and y are the corner of the next free slot, rowH the tallest frame in the current row.
    // Widths 100, 120 and 90 land at x 2, 104 and 226 and make the sheet 318 wide, right-hand gap
    // included.
    int x = pad, y = pad, rowH = 0, sheetW = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        // The test on i keeps frame 0 from starting a second row. A new row begins below the
        // tallest frame of the last one: with y 2 and rowH 90 it starts at 94.
        if (i % perRow == 0 && i) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        frames[i].x = x;
        frames[i].y = y;
        x += frames[i].w + pad;
        rowH = std::max(rowH, frames[i].h);
        sheetW = std::max(sheetW, x);
    }
    int sheetH = y + rowH + pad;
    out.width = sheetW;
    out.height = sheetH;
    // Zero fill makes the gaps between frames fully transparent; the size must be final here,
    // since sheetW is the row stride of the copy below.
    out.rgba.assign(size_t(sheetW) * sheetH * 4, 0);
    for (const Frame& f : frames)
        for (int row = 0; row < f.h; ++row)
            std::copy_n(&f.rgba[size_t(row) * f.w * 4], size_t(f.w) * 4, &out.rgba[(size_t(f.y + row) * sheetW + f.x) * 4]);
    out.png = encodePng(out.rgba, sheetW, sheetH);

    // Drops the six characters of ".plist", so the texture shares the sheet's base name.
    std::string texture = plistName.substr(0, plistName.size() - 6) + ".png";
    std::string s = plistHeader() + "<dict>\n    <key>frames</key>\n    <dict>\n";
    char buf[256];
    for (const Frame& f : frames) {
        // Distance from the canvas centre to the trimmed frame's centre. Vertically the sign is
        // flipped, because image rows count downward while the offset counts upward: with srcH
        // 320, top 40 and h 200, offY is 160 - 140 = 20.
        int offX = (f.left + f.w / 2) - f.srcW / 2;
        int offY = f.srcH / 2 - (f.top + f.h / 2);
        s += "        <key>" + xmlEscape(f.name) + "</key>\n        <dict>\n";
        std::snprintf(buf, sizeof buf, "            <key>frame</key>\n            <string>{{%d,%d},{%d,%d}}</string>\n", f.x, f.y, f.w, f.h);
        s += buf;
        std::snprintf(buf, sizeof buf, "            <key>offset</key>\n            <string>{%d,%d}</string>\n", offX, offY);
        s += buf;
        // Constant, because the packing never turns a frame.
        s += "            <key>rotated</key>\n            <false/>\n";
        std::snprintf(buf, sizeof buf, "            <key>sourceColorRect</key>\n            <string>{{%d,%d},{%d,%d}}</string>\n",
                      f.left, f.top, f.w, f.h);
        s += buf;
        std::snprintf(buf, sizeof buf, "            <key>sourceSize</key>\n            <string>{%d,%d}</string>\n", f.srcW, f.srcH);
        s += buf;
        s += "        </dict>\n";
    }
    s += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
    s += "        <key>format</key>\n        <integer>2</integer>\n";
    s += "        <key>realTextureFileName</key>\n        <string>" + xmlEscape(texture) + "</string>\n";
    std::snprintf(buf, sizeof buf, "        <key>size</key>\n        <string>{%d,%d}</string>\n", sheetW, sheetH);
    s += buf;
    s += "        <key>textureFileName</key>\n        <string>" + xmlEscape(texture) + "</string>\n";
    s += "    </dict>\n</dict>\n</plist>\n";
    out.plist.assign(s.begin(), s.end());
    return true;
}

namespace {

std::string base64(const std::vector<uint8_t>& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string o;
    size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, since the unsigned subtraction would wrap
    // for inputs shorter than two bytes.
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        o += t[v >> 18];
        o += t[(v >> 12) & 63];
        o += t[(v >> 6) & 63];
        o += t[v & 63];
    }
    // One or two bytes are left over. The missing ones count as zero bits and '=' fills the group
    // up to four characters: the single byte 0x4D becomes "TQ==".
    if (i < in.size()) {
        uint32_t v = in[i] << 16;
        if (i + 1 < in.size()) v |= in[i + 1] << 8;
        o += t[v >> 18];
        o += t[(v >> 12) & 63];
        o += (i + 1 < in.size()) ? t[(v >> 6) & 63] : '=';
        o += '=';
    }
    return o;
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) {
    // Zeroed fields make zlib use its own default allocator.
    z_stream z{};
    // windowBits 15 + 16 writes a gzip wrapper; zlib leaves its time field at zero.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case up front, so that one deflate call with Z_FINISH can take the whole
    // input without an output loop.
    std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())) + 32);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer from the worst-case size to the bytes really written.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The recipes fill this struct by position, so the member order is part of the table. Swapping two
// neighbouring doubles would still compile and silently change every effect.
struct ParticleLook {
    // emitter
    double duration, maxParticles, life, lifeVar, angle, angleVar, speed, speedVar, gravX, gravY;
    double posVarX, posVarY, startSize, startSizeVar, finishSize, radialAccel, tangentialAccel;
    double spinStart, spinEnd;
    Rgb start, startVar, finish;
    // A destination of 1 adds particles onto the background, so overlaps brighten; 771 gives
    // ordinary transparency, where newer particles cover older ones.
    int blendSrc, blendDst;
    int texture;  // 0 star, 1 confetti square, 2 ice flake, 3 drop, 4 spark
};

// The table is built on the first call and lives until the program ends, so references and
// iterators into it stay valid between calls.
const std::map<std::string, ParticleLook>& particleLooks() {
    // GL blend factors as the designer writes them: 1 = ONE, 770 = SRC_ALPHA, 771 = ONE_MINUS_SRC_ALPHA.
    static const std::map<std::string, ParticleLook> looks = {
        {"Glodstar.plist", {0.5, 60, 1.0, 0.3, 90, 180, 260, 80, 0, -300, 20, 20, 48, 16, 8, 0, 0, 0, 360,
                            hex(0xFFD60A), hex(0x202000, 0.1), hex(0xFFB703, 0.0), 770, 1, 0}},
        {"phase_don.plist", {1.2, 200, 2.4, 0.6, 90, 70, 520, 160, 0, -420, 300, 40, 34, 10, 24, 0, 0, 0, 720,
                             hex(0xFF70A6), hex(0x70D6FF, 0.0), hex(0xFFD670, 0.2), 770, 771, 1}},
        {"Ice_particle1.plist", {-1, 80, 0.6, 0.2, 70, 15, 180, 40, 0, 0, 10, 10, 30, 10, 6, 0, 0, 0, 180,
                                 hex(0xCAF0F8), hex(0x101010, 0.1), hex(0x90E0EF, 0.0), 770, 1, 2}},
        {"tube_particle.plist", {0.4, 40, 0.7, 0.2, 90, 120, 200, 60, 0, -500, 10, 10, 32, 12, 10, 0, 0, 0, 0,
                                 hex(0xF3E8FF), hex(0x101010, 0.0), hex(0xC77DFF, 0.0), 770, 771, 3}},
        {"GermBlastPart.plist", {0.3, 70, 0.6, 0.2, 0, 360, 320, 100, 0, 0, 6, 6, 36, 12, 4, -200, 0, 0, 360,
                                 hex(0x9BE564), hex(0x404040, 0.1), hex(0xFFD60A, 0.0), 770, 1, 4}},
    };
    return looks;
}

// Shapes are drawn in white, leaving the colour to the start and finish values in the plist.
// Measures scale with s, apart from the fixed corner radius of the square.
void drawParticleTexture(cairo_t* cr, int kind, int s) {
    double c = s / 2.0;
    switch (kind) {
        case 0:
            softDisc(cr, c, c, c, hex(0xFFFFFF, 0.5), 0.1);
            starPath(cr, c, c, c * 0.9, c * 0.4, 5);
            fillOnly(cr, ink::white);
            break;
        case 1: roundRect(cr, s * 0.2, s * 0.3, s * 0.6, s * 0.4, 4); fillOnly(cr, ink::white); break;
        case 2:
            // Three full diameters, 60 degrees apart, give six arms. They are collected in one
            // path and stroked together after the loop.
            for (int i = 0; i < 3; ++i) {
                double a = i * M_PI / 3;
                cairo_move_to(cr, c - c * 0.85 * std::cos(a), c - c * 0.85 * std::sin(a));
                cairo_line_to(cr, c + c * 0.85 * std::cos(a), c + c * 0.85 * std::sin(a));
            }
            strokeOnly(cr, ink::white, s * 0.1);
            softDisc(cr, c, c, c * 0.4, ink::white, 0.3);
            break;
        case 3: softDisc(cr, c, c, c * 0.9, ink::white, 0.7); break;
        default: softDisc(cr, c, c, c, ink::white, 0.15); break;
    }
}

}  // namespace

bool makeParticle(const std::string& plistName, std::vector<uint8_t>& plist, std::vector<uint8_t>& png,
                  std::vector<uint8_t>& rgba, int& size, std::string& error) {
    auto it = particleLooks().find(plistName);
    if (it == particleLooks().end()) {
        error = "no particle recipe for " + plistName;
        return false;
    }
    const ParticleLook& p = it->second;
    size = 64;
    Picture pic(size, size);
    drawParticleTexture(pic.cr(), p.texture, size);
    rgba = pic.rgba();
    png = encodePng(rgba, size, size);
    // Same base name as the plist, again by removing the six characters of ".plist".
    std::string texture = plistName.substr(0, plistName.size() - 6) + ".png";

    std::string s = plistHeader() + "<dict>\n";
    char buf[160];
    // Formats into the shared buf and appends at once, so the order of calls is the order of keys
    // in the file. %g drops trailing zeros: 0.70 is written as 0.7.
    auto real = [&](const char* key, double v) {
        std::snprintf(buf, sizeof buf, "    <key>%s</key>\n    <real>%g</real>\n", key, v);
        s += buf;
    };
    auto integer = [&](const char* key, int v) {
        std::snprintf(buf, sizeof buf, "    <key>%s</key>\n    <integer>%d</integer>\n", key, v);
        s += buf;
    };
    // Keys in the designer's (alphabetical) order.
    real("angle", p.angle);
    real("angleVariance", p.angleVar);
    integer("blendFuncDestination", p.blendDst);
    integer("blendFuncSource", p.blendSrc);
    s += "    <key>configName</key>\n    <string>" + xmlEscape(plistName.substr(0, plistName.size() - 6)) + "</string>\n";
    real("duration", p.duration);
    integer("emitterType", 0);
    real("finishColorAlpha", p.finish.a);
    real("finishColorBlue", p.finish.b);
    real("finishColorGreen", p.finish.g);
    real("finishColorRed", p.finish.r);
    // Values given as a literal 0 are the same for every recipe; varying one per effect takes a
    // new ParticleLook member and a value in each table row.
    real("finishColorVarianceAlpha", 0);
    real("finishColorVarianceBlue", 0);
    real("finishColorVarianceGreen", 0);
    real("finishColorVarianceRed", 0);
    real("finishParticleSize", p.finishSize);
    real("finishParticleSizeVariance", 0);
    real("gravityx", p.gravX);
    real("gravityy", p.gravY);
    // Held as a double among its neighbours in the struct, but written as an integer element.
    integer("maxParticles", int(p.maxParticles));
    real("maxRadius", 0);
    real("maxRadiusVariance", 0);
    real("minRadius", 0);
    real("minRadiusVariance", 0);
    real("particleLifespan", p.life);
    real("particleLifespanVariance", p.lifeVar);
    real("radialAccelVariance", 0);
    real("radialAcceleration", p.radialAccel);
    real("rotatePerSecond", 0);
    real("rotatePerSecondVariance", 0);
    real("rotationEnd", p.spinEnd);
    real("rotationEndVariance", 0);
    real("rotationStart", p.spinStart);
    real("rotationStartVariance", 0);
    real("sourcePositionVariancex", p.posVarX);
    real("sourcePositionVariancey", p.posVarY);
    real("sourcePositionx", 0);
    real("sourcePositiony", 0);
    real("speed", p.speed);
    real("speedVariance", p.speedVar);
    real("startColorAlpha", p.start.a);
    real("startColorBlue", p.start.b);
    real("startColorGreen", p.start.g);
    real("startColorRed", p.start.r);
    real("startColorVarianceAlpha", p.startVar.a);
    real("startColorVarianceBlue", p.startVar.b);
    real("startColorVarianceGreen", p.startVar.g);
    real("startColorVarianceRed", p.startVar.r);
    real("startParticleSize", p.startSize);
    real("startParticleSizeVariance", p.startSizeVar);
    real("tangentialAccelVariance", 0);
    real("tangentialAcceleration", p.tangentialAccel);
    s += "    <key>textureFileName</key>\n    <string>" + xmlEscape(texture) + "</string>\n";
    // The very bytes returned in png, gzipped first and then turned into base64, because raw
    // binary can't stand in XML text.
    s += "    <key>textureImageData</key>\n    <string>" + base64(gzip(png)) + "</string>\n";
    s += "</dict>\n</plist>\n";
    plist.assign(s.begin(), s.end());
    return true;
}

}  // namespace assetgen
