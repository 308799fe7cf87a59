// The asset pack against the game's asset list: every catalogued file is present and is
// what its name says (PNG with alpha, sprite-frame list, particle description, MPEG
// layer 3 or AAC-in-MP4 audio). Runs against any pack, placeholder or real.
#include <gtest/gtest.h>
#include <png.h>
#include <pugixml.hpp>
#include <zlib.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/AssetCatalogue.h"
#include "support/FreshWorld.h"

namespace fs = std::filesystem;
using game::AssetKind;

namespace {

// The environment variable wins over the folder compiled in, so one binary can check another pack.
// With neither, the path is empty and the fixture's SetUp fails with a hint.
fs::path packDir() {
    if (const char* env = std::getenv("TW_ASSETS")) return env;
#ifdef TW_ASSET_DIR
    return TW_ASSET_DIR;
#else
    return {};
#endif
}

// A file that cannot be opened yields an empty vector, which the PNG check then reports as a
// decoding error.
std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

bool endsWith(const std::string& s, const char* suffix) {
    std::string x = suffix;
    // The length test comes first because the subtraction is unsigned and would wrap for a name
    // shorter than the suffix.
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

struct Image {
    int width = 0, height = 0;
    bool alpha = false;
};

// Full decode, so a truncated or corrupt file fails here rather than in the game.
std::optional<Image> decodePng(const std::vector<uint8_t>& bytes, std::string& error) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        error = img.message;
        return std::nullopt;
    }
    // Size and alpha are taken before the format is overwritten below. RGBA carries the alpha flag
    // itself, so reading it later would report alpha for every picture.
    Image out{int(img.width), int(img.height), (img.format & PNG_FORMAT_FLAG_ALPHA) != 0};
    img.format = PNG_FORMAT_RGBA;
    // The buffer size depends on the format just set: at 4 bytes a pixel, a 16 x 10 picture takes
    // 640 bytes.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
    // This call frees the reader's state whether it succeeds or fails, as a failed begin does. A
    // new early return between the two would have to call png_image_free.
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        error = img.message;
        return std::nullopt;
    }
    return out;
}

// "{{x,y},{w,h}}" or "{w,h}" into numbers.
std::vector<int> numbers(const std::string& s) {
    // Any character other than a digit or a minus sign ends a number, so "{{3,2},{6,4}}" gives 3,
    // 2, 6, 4. It is meant for whole numbers: a decimal point would split one value into two.
    std::vector<int> v;
    std::string cur;
    for (char c : s) {
        if ((c >= '0' && c <= '9') || c == '-') cur += c;
        else if (!cur.empty()) v.push_back(std::stoi(cur)), cur.clear();
    }
    // Keeps a number that runs to the end of the text with no closing brace after it.
    if (!cur.empty()) v.push_back(std::stoi(cur));
    return v;
}

pugi::xml_node plistValue(pugi::xml_node dict, const char* key) {
    // A plist dict stores each key and its value as neighbouring elements, so the value is
    // whatever element follows the key. The first match wins.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::string(k.text().get()) == key) return k.next_sibling();
    // An empty node can still be queried and gives empty text or zero, so callers chain look-ups
    // and test only the final value.
    return {};
}

std::vector<uint8_t> base64Decode(const std::string& in) {
    std::vector<uint8_t> out;
    // bits counts the bits waiting beyond a full byte and starts at -8, so nothing is written
    // until 8 have arrived. For "TWFu", T leaves it at -2 and W brings it to 4, which writes the
    // first byte, 'M', and sets it back to -4.
    int val = 0, bits = -8;
    for (unsigned char c : in) {
        int d = (c >= 'A' && c <= 'Z') ? c - 'A' : (c >= 'a' && c <= 'z') ? c - 'a' + 26
              : (c >= '0' && c <= '9') ? c - '0' + 52 : c == '+' ? 62 : c == '/' ? 63 : -1;
        // Skips line breaks and '=' padding alike. Leftover bits that do not fill a byte are never
        // written.
        if (d < 0) continue;
        val = (val << 6) | d;
        if ((bits += 6) >= 0) out.push_back(uint8_t((val >> bits) & 0xff)), bits -= 8;
    }
    return out;
}

std::vector<uint8_t> inflateAny(const std::vector<uint8_t>& in) {
    z_stream z{};
    inflateInit2(&z, 15 + 32);  // zlib or gzip wrapper
    // Caps the result at 1 MiB. Larger data cannot reach the end of the stream in one call and so
    // comes back empty.
    std::vector<uint8_t> out(1 << 20);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int rc = inflate(&z, Z_FINISH);
    // Damaged or cut off input also ends as an empty vector, never as partial data, and decodePng
    // then rejects it.
    out.resize(rc == Z_STREAM_END ? z.total_out : 0);
    inflateEnd(&z);
    return out;
}

// An empty error means the whole file was read. After an error the other fields may be only partly
// filled in. The rms value is relative to a full scale of 1.0.
struct AudioProbe {
    std::string container;
    AVCodecID codec = AV_CODEC_ID_NONE;
    double seconds = 0;
    double rms = 0;
    std::string error;
};

// Opens the file with libavformat and decodes it all, as the desktop build's player will.
AudioProbe probeAudio(const fs::path& file) {
    AudioProbe p;
    // The decoder's notes about gapless trimming are expected; only errors matter here.
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* fmt = nullptr;
    // The comma expression stores the message and then returns p. A failed open leaves nothing to
    // close, whereas each later exit must close fmt itself.
    if (avformat_open_input(&fmt, file.c_str(), nullptr, nullptr) < 0) return p.error = "cannot open", p;
    if (avformat_find_stream_info(fmt, nullptr) < 0) {
        avformat_close_input(&fmt);
        return p.error = "no stream info", p;
    }
    p.container = fmt->iformat->name;
    int si = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (si < 0) {
        avformat_close_input(&fmt);
        return p.error = "no audio stream", p;
    }
    AVCodecParameters* par = fmt->streams[si]->codecpar;
    p.codec = par->codec_id;
    const AVCodec* dec = avcodec_find_decoder(par->codec_id);
    // dec may still be null here, which the allocation accepts. The condition below tests it
    // before avcodec_open2 is reached.
    AVCodecContext* ctx = avcodec_alloc_context3(dec);
    // Must precede the open: an MP4 file keeps the AAC setup data in its header and not in the
    // packets, and this call hands it to the decoder.
    avcodec_parameters_to_context(ctx, par);
    if (!dec || avcodec_open2(ctx, dec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        avformat_close_input(&fmt);
        return p.error = "no decoder", p;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    double sumSq = 0;
    long long count = 0;
    // Takes every frame the decoder has ready and stops when it wants more input or has finished.
    // It adds to sumSq, count and p.seconds, so it runs after each packet and once more after the
    // flush.
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            int ch = frame->ch_layout.nb_channels;
            for (int c = 0; c < ch; ++c) {
                for (int i = 0; i < frame->nb_samples; ++i) {
                    double v = 0;
                    // Planar formats hold one plane per channel. Interleaved ones keep all
                    // channels in the first plane, so in stereo, sample 5 of channel 1 is at 5 * 2
                    // + 1 = 11. Dividing 16-bit values by 32768 brings them to the same range as
                    // the float formats.
                    switch (frame->format) {
                        case AV_SAMPLE_FMT_FLTP: v = reinterpret_cast<float*>(frame->extended_data[c])[i]; break;
                        case AV_SAMPLE_FMT_S16P: v = reinterpret_cast<int16_t*>(frame->extended_data[c])[i] / 32768.0; break;
                        case AV_SAMPLE_FMT_S16: v = reinterpret_cast<int16_t*>(frame->data[0])[i * ch + c] / 32768.0; break;
                        case AV_SAMPLE_FMT_FLT: v = reinterpret_cast<float*>(frame->data[0])[i * ch + c]; break;
                        // Samples in another format count as zero, so such a file fails the
                        // loudness check as silent.
                        default: break;
                    }
                    sumSq += v * v;
                }
            }
            // Counts samples per channel, while sumSq covers all channels. The mean further down
            // therefore multiplies count by the channel number.
            count += frame->nb_samples;
            p.seconds += double(frame->nb_samples) / frame->sample_rate;
        }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        // A sound file can carry other streams, such as a cover picture, and their packets must
        // not reach the audio decoder.
        if (pkt->stream_index == si && avcodec_send_packet(ctx, pkt) == 0) drain();
        av_packet_unref(pkt);
    }
    // A null packet tells the decoder that the input is over, so it releases the frames it still
    // holds back. Without it the end of the sound would be missing from the length and the
    // loudness.
    avcodec_send_packet(ctx, nullptr);
    drain();
    // A file that yields no samples gets 0 here instead of a division by zero.
    p.rms = count ? std::sqrt(sumSq / double(count * std::max(1, ctx->ch_layout.nb_channels))) : 0;
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return p;
}

// Fixture for the tests that read the pack from disk. A failed ASSERT in SetUp keeps the test body
// from running, so the bodies may rely on dir_ being a folder.
class AssetPack : public tw::test::FreshWorld {
protected:
    void SetUp() override {
        FreshWorld::SetUp();
        dir_ = packDir();
        ASSERT_FALSE(dir_.empty()) << "no asset pack: set TW_ASSETS or build the `assets` target";
        ASSERT_TRUE(fs::is_directory(dir_)) << dir_ << " is not a folder; build the `assets` target first";
    }
    fs::path dir_;
};

}  // namespace

// Compares the lists only with themselves and needs no pack, hence the plain TEST without the
// fixture.
TEST(AssetCatalogue, NamesAreUniqueAndEverySheetAndParticleHasItsPicture) {
    std::set<std::string> names;
    for (const auto& e : game::assetCatalogue()) {
        EXPECT_TRUE(names.insert(e.name).second) << "listed twice: " << e.name;
        EXPECT_TRUE(e.use && *e.use) << e.name << " says nothing about its use";
    }
    for (const auto& e : game::assetCatalogue()) {
        std::string n = e.name;
        if (e.kind == AssetKind::SpriteSheet || e.kind == AssetKind::Particle) {
            ASSERT_TRUE(endsWith(n, ".plist")) << n;
            // Cuts the six characters of ".plist", which the ASSERT above has confirmed:
            // "phase_don.plist" needs "phase_don.png" on the list.
            EXPECT_TRUE(game::isCatalogued(n.substr(0, n.size() - 6) + ".png")) << "no picture listed for " << n;
        }
        bool sound = e.kind == AssetKind::Voice || e.kind == AssetKind::Effect || e.kind == AssetKind::Music;
        // Works in both directions: a sound must have a sound suffix, and an entry of another kind
        // must not.
        EXPECT_EQ(sound, endsWith(n, ".mp3") || endsWith(n, ".m4a")) << n;
    }
    std::set<std::string> frames;
    for (const auto& f : game::frameCatalogue()) {
        EXPECT_TRUE(frames.insert(f.name).second) << "frame listed twice: " << f.name;
        const auto* sheet = game::findAsset(f.sheet);
        ASSERT_NE(sheet, nullptr) << f.name << " names an unlisted sheet " << f.sheet;
        EXPECT_EQ(sheet->kind, AssetKind::SpriteSheet) << f.sheet;
        EXPECT_FALSE(game::isCatalogued(f.name)) << f.name << " is a frame, not a file";
    }
    // Look-ups the scenes rely on, spellings included.
    for (const char* n : {"LOCK.png", "char1_big__1.png", "char2_Body-Big-Size-Characters--2.png",
                          "phase3_Zoom-In-X-Ray-Machin - Black.png", "Goggles Change.m4a", "BGM.mp3"})
        EXPECT_TRUE(game::isCatalogued(n)) << n;
    for (const char* f : {"char1_blk_1.png", "char4_blk_5.png", "char3_zblk_4.png", "char2_sad_3.png", "char4_lka_4.png"})
        EXPECT_TRUE(game::isCataloguedFrame(f)) << f;
    // Names just outside the lists must be refused, so a look-up that accepts everything would
    // fail here.
    EXPECT_FALSE(game::isCatalogued("char1_blk_6.png"));
    EXPECT_FALSE(game::isCataloguedFrame("char5_blk_1.png"));
}

TEST_F(AssetPack, HoldsEveryCataloguedFile) {
    for (const auto& e : game::assetCatalogue()) {
        fs::path p = dir_ / e.name;
        EXPECT_TRUE(fs::is_regular_file(p)) << "missing from the pack: " << e.name;
        // fs::file_size throws for a missing file, so the size is checked only once the file is
        // known to exist.
        if (fs::is_regular_file(p)) {
            EXPECT_GT(fs::file_size(p), 0u) << "empty: " << e.name;
        }
    }
}

TEST_F(AssetPack, EveryPictureIsAPngWithAlpha) {
    for (const auto& e : game::assetCatalogue()) {
        if (e.kind != AssetKind::Picture && e.kind != AssetKind::SheetPicture && e.kind != AssetKind::ParticleTexture)
            continue;
        std::string error;
        // A missing file arrives as empty bytes and fails in the decoder, so this test does not
        // depend on the one above.
        auto img = decodePng(readAll(dir_ / e.name), error);
        ASSERT_TRUE(img) << e.name << ": " << error;
        EXPECT_TRUE(img->alpha) << e.name << " has no alpha channel";
        EXPECT_GT(img->width, 0) << e.name;
    }
}

TEST_F(AssetPack, SpriteSheetsDefineTheirFramesInsideTheirPicture) {
    // Groups the listed frame names by sheet, ready to compare as whole sets at the end of each
    // sheet.
    std::map<std::string, std::set<std::string>> expected;
    for (const auto& f : game::frameCatalogue()) expected[f.sheet].insert(f.name);
    for (const auto& e : game::assetCatalogue()) {
        if (e.kind != AssetKind::SpriteSheet) continue;
        SCOPED_TRACE(e.name);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((dir_ / e.name).c_str()));
        pugi::xml_node root = doc.child("plist").child("dict");
        pugi::xml_node meta = plistValue(root, "metadata");
        ASSERT_TRUE(meta);
        std::string texture = plistValue(meta, "textureFileName").text().get();
        EXPECT_TRUE(game::isCatalogued(texture)) << texture;
        std::string error;
        auto img = decodePng(readAll(dir_ / texture), error);
        ASSERT_TRUE(img) << texture << ": " << error;
        std::vector<int> size = numbers(plistValue(meta, "size").text().get());
        ASSERT_EQ(size.size(), 2u);
        EXPECT_EQ(size[0], img->width);
        EXPECT_EQ(size[1], img->height);
        EXPECT_GE(plistValue(meta, "format").text().as_int(), 1);

        std::set<std::string> found;
        pugi::xml_node frames = plistValue(root, "frames");
        for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
            std::string name = k.text().get();
            found.insert(name);
            pugi::xml_node fd = k.next_sibling("dict");
            std::vector<int> r = numbers(plistValue(fd, "frame").text().get());
            std::vector<int> src = numbers(plistValue(fd, "sourceSize").text().get());
            ASSERT_EQ(r.size(), 4u) << name;
            ASSERT_EQ(src.size(), 2u) << name;
            // A plist boolean is an empty element called true or false, so the answer is in the
            // tag's name and not in its text.
            bool rotated = std::string(plistValue(fd, "rotated").name()) == "true";
            // The listed size is upright, so a rotated frame covers the swapped size in the
            // picture. {{3,2},{6,4}} rotated is 4 wide and 6 high and reaches to x 7 and y 8.
            int w = rotated ? r[3] : r[2], h = rotated ? r[2] : r[3];
            EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[0] + w <= img->width && r[1] + h <= img->height)
                << name << " lies outside " << texture;
            // Both sizes are upright here, so no swap is needed even for a rotated frame.
            EXPECT_TRUE(r[2] <= src[0] && r[3] <= src[1]) << name << " is larger than its source size";
        }
        // Equality catches a listed frame the sheet lacks as well as a frame the list does not
        // know. A sheet with no listed frames gets an empty set and must define none.
        EXPECT_EQ(found, expected[e.name]);
    }
}

TEST_F(AssetPack, ParticleDescriptionsCarryAnEmitterAndATexture) {
    for (const auto& e : game::assetCatalogue()) {
        if (e.kind != AssetKind::Particle) continue;
        SCOPED_TRACE(e.name);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((dir_ / e.name).c_str()));
        pugi::xml_node root = doc.child("plist").child("dict");
        for (const char* key : {"maxParticles", "duration", "emitterType", "angle", "angleVariance", "speed",
                                "gravityx", "gravityy", "particleLifespan", "startColorRed", "startColorAlpha",
                                "finishColorAlpha", "startParticleSize", "finishParticleSize", "blendFuncSource",
                                "blendFuncDestination"})
            EXPECT_TRUE(plistValue(root, key)) << "no " << key;
        EXPECT_GT(plistValue(root, "maxParticles").text().as_int(), 0);
        std::string texture = plistValue(root, "textureFileName").text().get();
        std::string embedded = plistValue(root, "textureImageData").text().get();
        // One source of the texture is enough, but when both are present both are checked below.
        ASSERT_TRUE(!texture.empty() || !embedded.empty());
        if (!texture.empty()) {
            EXPECT_TRUE(game::isCatalogued(texture)) << texture;
        }
        if (!embedded.empty()) {
            // The embedded picture is a PNG, compressed and then written as base64. A failure in
            // either unpacking step leaves data that does not decode, so this one check covers all
            // three layers.
            std::vector<uint8_t> png = inflateAny(base64Decode(embedded));
            std::string error;
            EXPECT_TRUE(decodePng(png, error)) << "embedded texture: " << error;
        }
    }
}

TEST_F(AssetPack, SoundsAreTheFormatTheirNameSaysAndAudible) {
    for (const auto& e : game::assetCatalogue()) {
        if (e.kind != AssetKind::Voice && e.kind != AssetKind::Effect && e.kind != AssetKind::Music) continue;
        SCOPED_TRACE(e.name);
        AudioProbe p = probeAudio(dir_ / e.name);
        ASSERT_TRUE(p.error.empty()) << p.error;
        if (endsWith(e.name, ".mp3")) {
            EXPECT_EQ(p.codec, AV_CODEC_ID_MP3);
            // The codec alone would not reveal an MP3 stream wrapped in another container, so the
            // container is checked too.
            EXPECT_EQ(p.container, "mp3");
        } else {
            EXPECT_EQ(p.codec, AV_CODEC_ID_AAC);
            // libavformat names this container with a list of related formats, so the test looks
            // for "mp4" within the name.
            EXPECT_NE(p.container.find("mp4"), std::string::npos) << p.container;
        }
        // 0.01 of full scale is about -40 dB, averaged over the whole sound.
        EXPECT_GT(p.rms, 0.01) << "silent";
        switch (e.kind) {
            case AssetKind::Voice:
                EXPECT_GT(p.seconds, 0.3);
                EXPECT_LT(p.seconds, 6.0);
                break;
            case AssetKind::Music:
                EXPECT_GT(p.seconds, 20.0);
                EXPECT_LT(p.seconds, 60.0);
                break;
            // Only effects get here, since the filter at the top of the loop lets just three kinds
            // through.
            default:
                EXPECT_GT(p.seconds, 0.05);
                EXPECT_LT(p.seconds, 5.0);
                break;
        }
    }
}
