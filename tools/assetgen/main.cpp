// assetgen: writes the complete placeholder asset pack the game's catalogue names.
//
//   assetgen --out DIR [--contact-sheet FILE] [--jobs N] [--force]
//
// The pack is deterministic. A stamp in DIR records a hash of this program and the
// catalogue; when it matches and every file is present, nothing is written.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "Art.h"
#include "shell/AssetCatalogue.h"
#include "Pack.h"
#include "Paint.h"
#include "Sound.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// The first line of the stamp holds the pack hash and each later line one catalogue name. main
// reads both back on the next run, to decide whether to skip and which old files to remove.
const char* kStampName = ".assetgen-stamp";

// Filled by parseArgs. An empty contactSheet means no sheet is wanted, and jobs stays 0 until main
// picks a worker count from the hardware.
struct Options {
    fs::path out;
    fs::path contactSheet;
    int jobs = 0;
    bool force = false;
};

// The caller picks the stream: stdout when help was asked for, stderr after a bad command line.
void usage(FILE* f) {
    std::fprintf(f,
                 "usage: assetgen --out DIR [--contact-sheet FILE] [--jobs N] [--force]\n"
                 "  --out DIR             folder to write the asset pack into (created if missing)\n"
                 "  --contact-sheet FILE  also write one PNG showing every picture with its name\n"
                 "  --jobs N              worker threads (default: up to 4)\n"
                 "  --force               regenerate even if the pack is up to date\n");
}

// Returns false after printing the reason, and main then adds the usage text and exits with 2.
// Asking for help ends the process here with 0, so --help works without --out. When an option is
// repeated, the last value wins.
bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference and steps it past the value, so the loop does not read that
        // value as an option of its own.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "assetgen: %s needs a value\n", what);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--out") {
            const char* v = value("--out");
            if (!v) return false;
            o.out = v;
        } else if (a == "--contact-sheet") {
            const char* v = value("--contact-sheet");
            if (!v) return false;
            o.contactSheet = v;
        } else if (a == "--jobs") {
            const char* v = value("--jobs");
            if (!v) return false;
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            // *end catches trailing text such as "8x". An empty string parses as 0 and fails the
            // lower bound, and a number too big for long is clamped by strtol and fails the upper
            // one.
            if (!end || *end || n < 1 || n > 64) {
                std::fprintf(stderr, "assetgen: --jobs wants a number from 1 to 64, not '%s'\n", v);
                return false;
            }
            o.jobs = int(n);
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--help" || a == "-h") {
            usage(stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "assetgen: unknown argument '%s'\n", a.c_str());
            return false;
        }
    }
    if (o.out.empty()) {
        std::fprintf(stderr, "assetgen: --out DIR is required\n");
        return false;
    }
    return true;
}

// Replaces whatever out held. An empty file gives true with an empty vector; false means the file
// could not be opened.
bool readFile(const fs::path& p, std::vector<uint8_t>& out) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), {});
    return true;
}

// Writes through a temporary name so a crash never leaves a half-written asset.
bool writeFile(const fs::path& p, const std::vector<uint8_t>& bytes, std::string& error) {
    fs::path tmp = p;
    // Appends to the file name itself, so "a.png" becomes "a.png.tmp" in the same folder. That
    // keeps the rename below within one file system, where it can replace an existing file in one
    // step.
    tmp += ".tmp";
    {
        // The stream lives in its own block so that it is flushed and closed before the rename.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return error = "cannot write " + tmp.string(), false;
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) return error = "cannot write " + tmp.string(), false;
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    if (ec) return error = "cannot rename " + tmp.string() + ": " + ec.message(), false;
    return true;
}

// Identity of this generator build + the catalogue: any change to either regenerates.
std::string packHash() {
    std::vector<uint8_t> self;
    uint64_t h = fnv1a(std::string("assetgen pack 1"));
    // /proc/self/exe is the running binary, so rebuilding the generator with different code
    // changes the hash. If it cannot be read, the hash rests on the fixed text and the catalogue
    // alone.
    if (readFile("/proc/self/exe", self)) h = fnv1a(self.data(), self.size(), h);
    for (const auto& e : game::assetCatalogue()) {
        // Each call continues from the previous h, so the order of entries counts too. The
        // newlines keep neighbouring fields apart: without them "ab" + "c" and "a" + "bc" would
        // hash alike.
        h = fnv1a(std::string(e.name) + '\n' + game::assetKindName(e.kind) + '\n', h);
    }
    for (const auto& f : game::frameCatalogue()) h = fnv1a(std::string(f.name) + '\t' + f.sheet + '\n', h);
    char buf[32];
    // Zero-padded to 16 hex digits, so the text has a fixed width and main can compare it with the
    // stamp's first line as a plain string.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// One finished picture kept in memory for the contact sheet. rgba holds w * h * 4 bytes with
// straight alpha, row after row without padding.
struct Thumb {
    std::string name;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
};

// Straight RGBA back into a premultiplied cairo surface (the caller destroys it).
cairo_surface_t* surfaceFromRgba(const std::vector<uint8_t>& rgba, int w, int h) {
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* d = cairo_image_surface_get_data(surf);
    int stride = cairo_image_surface_get_stride(surf);
    for (int y = 0; y < h; ++y) {
        // Rows are found through cairo's stride, which may be wider than w * 4; the source rows
        // are packed tightly.
        uint32_t* row = reinterpret_cast<uint32_t*>(d + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            uint32_t a = p[3];
            // Cairo expects colour already multiplied by alpha. Adding 127 rounds to nearest: 200
            // at alpha 128 gives (25600 + 127) / 255 = 100. No channel can end up above its alpha.
            uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Cairo must be told that the pixels were changed behind its back before the surface is used
    // as a source.
    cairo_surface_mark_dirty(surf);
    return surf;
}

// Lays the thumbnails out in a grid of ten columns under a 60 pixel title band, each with its name
// and original size below it. Takes the list by value because it sorts it: worker threads add
// pictures in whatever order they finish, and sorting by name makes the sheet the same on every
// run.
bool writeContactSheet(const fs::path& file, std::vector<Thumb> thumbs, std::string& error) {
    std::sort(thumbs.begin(), thumbs.end(), [](const Thumb& a, const Thumb& b) { return a.name < b.name; });
    const int cellW = 200, cellH = 224, thumbW = 184, thumbH = 176, cols = 10;
    // Rounds up so a partly filled last row still gets space: 23 pictures give (23 + 9) / 10 = 3
    // rows, and a sheet 3 * 224 + 60 = 732 pixels high.
    const int rows = int((thumbs.size() + cols - 1) / cols);
    Picture sheet(cols * cellW, rows * cellH + 60);
    cairo_t* cr = sheet.cr();
    cairo_rectangle(cr, 0, 0, sheet.width(), sheet.height());
    fillOnly(cr, hex(0xF8F9FA));
    char title[96];
    std::snprintf(title, sizeof title, "Placeholder asset pack: %zu pictures", thumbs.size());
    text(cr, title, sheet.width() / 2.0, 30, 30, ink::outline);
    for (size_t i = 0; i < thumbs.size(); ++i) {
        const Thumb& t = thumbs[i];
        // Picture 23 goes to column 3, row 2, so x0 = 608 and y0 = 512. The 8 pixel inset centres
        // the 184 wide thumbnail in its 200 wide cell, and the height left under it holds the two
        // labels.
        double x0 = double(i % cols) * cellW + 8, y0 = 60 + double(i / cols) * cellH + 4;
        // checkerboard shows transparency
        for (int cy = 0; cy < thumbH; cy += 16)
            for (int cx = 0; cx < thumbW; cx += 16) {
                // The last tile is cut at the thumbnail's edge. A width of 184 fits eleven and a
                // half tiles, so the final column is 8 pixels wide.
                cairo_rectangle(cr, x0 + cx, y0 + cy, std::min(16, thumbW - cx), std::min(16, thumbH - cy));
                fillOnly(cr, ((cx + cy) / 16) % 2 ? hex(0x9AA0A6) : hex(0xB8BDC2));  // mid grey, so white dabs show
            }
        cairo_surface_t* src = surfaceFromRgba(t.rgba, t.w, t.h);
        // Fits the picture inside the thumbnail with its proportions kept, and the 1.0 stops small
        // ones from being enlarged. A 368x176 picture gets k = 0.5, is drawn at 184x88 and sits 44
        // pixels down from the top.
        double k = std::min({double(thumbW) / t.w, double(thumbH) / t.h, 1.0});
        // Saved and restored for each picture, otherwise the translation and scale would pile up
        // and misplace the frame, the labels and later cells.
        cairo_save(cr);
        cairo_translate(cr, x0 + (thumbW - t.w * k) / 2, y0 + (thumbH - t.h * k) / 2);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, src, 0, 0);
        // The filter belongs to the source pattern, which the call above has just created, so it
        // has to be set after that call and before painting.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(src);
        cairo_rectangle(cr, x0, y0, thumbW, thumbH);
        strokeOnly(cr, hex(0xADB5BD), 1);
        char dims[32];
        std::snprintf(dims, sizeof dims, "%dx%d", t.w, t.h);
        text(cr, t.name, x0 + thumbW / 2.0, y0 + thumbH + 14, 13, ink::outline, 0, ink::outline, Weight::Bold, thumbW);
        text(cr, dims, x0 + thumbW / 2.0, y0 + thumbH + 31, 11, hex(0x6C757D), 0, ink::outline, Weight::Regular);
    }
    return writeFile(file, encodePng(sheet.rgba(), sheet.width(), sheet.height()), error);
}

}  // namespace

// Control runs from arguments to the up-to-date check, then to building a job list, running it on
// a thread pool, and finally the contact sheet, clean-up and stamp. The job list is checked
// against the whole catalogue before any asset is written. The stamp comes last, so a new hash is
// recorded only after every job has succeeded. Exit codes are 0 for success, 1 for a failure and 2
// for bad arguments.
int main(int argc, char** argv) {
    Options opt;
    if (!parseArgs(argc, argv, opt)) {
        usage(stderr);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::error_code ec;
    fs::create_directories(opt.out, ec);
    if (ec || !fs::is_directory(opt.out)) {
        std::fprintf(stderr, "assetgen: cannot create output folder %s: %s\n", opt.out.string().c_str(), ec.message().c_str());
        return 1;
    }
    const auto& catalogue = game::assetCatalogue();
    const std::string hash = packHash();

    // Up to date? Same hash, every file present, and the contact sheet if one is wanted.
    std::vector<std::string> previous;
    // Without a stamp both stay empty, and since a computed hash has 16 digits the comparison
    // below fails and the pack is generated.
    std::string previousHash;
    {
        std::ifstream stamp(opt.out / kStampName);
        std::string line;
        if (std::getline(stamp, previousHash))
            while (std::getline(stamp, line))
                if (!line.empty()) previous.push_back(line);
    }
    // A missing contact sheet forces a full run, because its thumbnails exist only in memory while
    // the jobs draw them.
    if (!opt.force && previousHash == hash &&
        std::all_of(catalogue.begin(), catalogue.end(), [&](const auto& e) { return fs::exists(opt.out / e.name); }) &&
        (opt.contactSheet.empty() || fs::exists(opt.contactSheet))) {
        // Touch the stamp so the build sees this step as done for the current generator.
        fs::last_write_time(opt.out / kStampName, fs::file_time_type::clock::now(), ec);
        std::printf("assetgen: %s is up to date (%zu files)\n", opt.out.string().c_str(), catalogue.size());
        return 0;
    }

    std::string toolError;
    // Asked only after the up-to-date check, so a current pack can be confirmed on a machine
    // without the sound tools.
    if (!soundToolsAvailable(toolError)) {
        std::fprintf(stderr, "assetgen: %s\n", toolError.c_str());
        return 1;
    }

    const Recipes& recipes = pictureRecipes();
    // Groups frame names by their sheet, in catalogue order, so each sheet job can hand makeSheet
    // its own list.
    std::map<std::string, std::vector<std::string>> framesBySheet;
    for (const auto& f : game::frameCatalogue()) framesBySheet[f.sheet].push_back(f.name);

    // Guards errors and thumbs while the pool runs. Jobs reach those two lists through fail and
    // keepThumb, which take the lock; neither calls the other, so the lock is not taken twice by
    // one thread.
    std::mutex mu;
    std::vector<std::string> errors;
    std::vector<Thumb> thumbs;
    const bool wantThumbs = !opt.contactSheet.empty();
    auto fail = [&](const std::string& e) {
        std::lock_guard<std::mutex> lock(mu);
        errors.push_back(e);
    };
    auto keepThumb = [&](const std::string& name, std::vector<uint8_t> rgba, int w, int h) {
        // Drops the pixels at once when no sheet is wanted, instead of holding every picture in
        // memory until the end.
        if (!wantThumbs) return;
        std::lock_guard<std::mutex> lock(mu);
        thumbs.push_back({name, std::move(rgba), w, h});
    };
    auto put = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string e;
        if (!writeFile(opt.out / name, bytes, e)) fail(e);
    };

    // Jobs: slow sounds first so the pool stays busy to the end.
    std::vector<std::function<void()>> jobs;
    // Names that some job will produce, compared with the full catalogue before the pool starts.
    std::set<std::string> handled;
    for (const auto& e : catalogue) {
        std::string name = e.name;
        switch (e.kind) {
            case game::AssetKind::Music:
            case game::AssetKind::Voice:
            case game::AssetKind::Effect:
                // Music goes to the front and other sounds to the back, so voice A, music M,
                // effect B are queued as M, A, B, with the pictures added later. name and kind are
                // copied because the loop variables are gone when the job runs; what is captured
                // by reference belongs to main and outlives the pool.
                jobs.insert(e.kind == game::AssetKind::Music ? jobs.begin() : jobs.end(), [&, name, kind = e.kind] {
                    fs::path tmp = opt.out / (name + ".tmp");
                    std::string err;
                    if (!makeSound(name, kind, tmp, err)) return fail(err);
                    std::error_code rec;
                    // makeSound writes the file itself, so this repeats writeFile's temporary name
                    // and rename: the real name appears only once the sound is complete.
                    fs::rename(tmp, opt.out / name, rec);
                    if (rec) fail("cannot rename " + tmp.string() + ": " + rec.message());
                });
                handled.insert(name);
                break;
            default: break;
        }
    }
    for (const auto& e : catalogue) {
        std::string name = e.name;
        if (e.kind == game::AssetKind::Picture) {
            auto it = recipes.find(name);
            if (it == recipes.end()) {
                // Recorded rather than returned, so one run reports every gap in the catalogue.
                fail("no picture recipe for " + name);
                continue;
            }
            const PictureRecipe* recipe = &it->second;
            jobs.push_back([&, name, recipe] {
                Picture pic(recipe->width, recipe->height);
                recipe->draw(pic.cr(), recipe->width, recipe->height);
                // A cairo context keeps its first error, so one check after drawing covers every
                // call the recipe made on it.
                if (cairo_status(pic.cr()) != CAIRO_STATUS_SUCCESS) return fail("drawing " + name + " failed");
                std::vector<uint8_t> rgba = pic.rgba();
                put(name, encodePng(rgba, pic.width(), pic.height()));
                // Has to come after the encoding above, since it moves the pixels away.
                keepThumb(name, std::move(rgba), pic.width(), pic.height());
            });
            handled.insert(name);
        } else if (e.kind == game::AssetKind::SpriteSheet) {
            // Cuts the six characters of ".plist", so "hero.plist" pairs with "hero.png".
            std::string texture = name.substr(0, name.size() - 6) + ".png";
            if (!game::isCatalogued(texture)) fail("sheet picture " + texture + " of " + name + " is not catalogued");
            jobs.push_back([&, name, texture] {
                SheetFiles sf;
                std::string err;
                if (!makeSheet(name, framesBySheet[name], sf, err)) return fail(err);
                put(name, sf.plist);
                put(texture, sf.png);
                keepThumb(texture, std::move(sf.rgba), sf.width, sf.height);
            });
            handled.insert(name);
            // One job writes both files, so the texture counts as handled even though its own
            // catalogue entry adds no job here.
            handled.insert(texture);
        } else if (e.kind == game::AssetKind::Particle) {
            std::string texture = name.substr(0, name.size() - 6) + ".png";
            if (!game::isCatalogued(texture)) fail("particle texture " + texture + " of " + name + " is not catalogued");
            jobs.push_back([&, name, texture] {
                std::vector<uint8_t> plist, png, rgba;
                int size = 0;
                std::string err;
                if (!makeParticle(name, plist, png, rgba, size, err)) return fail(err);
                put(name, plist);
                put(texture, png);
                keepThumb(texture, std::move(rgba), size, size);
            });
            handled.insert(name);
            handled.insert(texture);
        }
    }
    for (const auto& e : catalogue)
        if (!handled.count(e.name)) fail(std::string("nothing generates ") + e.name);
    // No thread has started yet, so the list can be read without the lock, and stopping here
    // leaves the existing assets untouched.
    if (!errors.empty()) {
        for (auto& e : errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
        return 1;
    }

    // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into
    // one worker; 16 cores give 4. An explicit --jobs value bypasses the clamp.
    int workers = opt.jobs ? opt.jobs : int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int i = 0; i < workers; ++i)
        pool.emplace_back([&] {
            // fetch_add hands each index to exactly one worker, and a worker stops at the first
            // index past the end. The jobs vector must not change while this runs. Jobs report
            // through fail, because an exception leaving a thread would end the whole process.
            for (size_t j; (j = next.fetch_add(1)) < jobs.size();) jobs[j]();
        });
    // After the joins only this thread is left, so errors and thumbs are used without the lock
    // from here on.
    for (auto& t : pool) t.join();

    if (errors.empty() && wantThumbs) {
        std::string e;
        if (!writeContactSheet(opt.contactSheet, std::move(thumbs), e)) errors.push_back(e);
    }
    if (!errors.empty()) {
        for (auto& e : errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
        // Some files may already have been replaced. With --force the old stamp can carry the
        // current hash, so leaving it could make the next run take a mixed pack for a finished
        // one.
        fs::remove(opt.out / kStampName, ec);
        return 1;
    }

    // Files this generator wrote before that the catalogue no longer names are removed;
    // anything else in the folder is left alone.
    for (const std::string& old : previous)
        if (!game::isCatalogued(old) && old.find('/') == std::string::npos) fs::remove(opt.out / old, ec);
    // Written after the removals, because the new list no longer names the old files. If the run
    // stops in between, the previous stamp still lists them for the next attempt.
    std::string stamp = hash + "\n";
    for (const auto& e : catalogue) stamp += std::string(e.name) + "\n";
    std::string err;
    if (!writeFile(opt.out / kStampName, std::vector<uint8_t>(stamp.begin(), stamp.end()), err)) {
        std::fprintf(stderr, "assetgen: %s\n", err.c_str());
        return 1;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("assetgen: wrote %zu files to %s in %.1f s with %d workers\n", catalogue.size(),
                opt.out.string().c_str(), secs, workers);
    return 0;
}
