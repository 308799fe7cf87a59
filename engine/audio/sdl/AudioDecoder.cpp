/*
 * Decodes an audio file into interleaved 16-bit samples at a requested rate and channel count,
 * using FFmpeg. A Decoder makes a single pass: open the file, choose the audio stream, feed
 * packets to the codec, and pass each decoded frame through a resampler into the output. Probing
 * takes the same path but stops at the first samples, so it fails with the same wording as a full
 * decode. Failures come back as false with a phrase meant to follow the file's name.
 */
#include "engine/audio/sdl/AudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace tw {
namespace {

// Longer than any effect or track a game ships; stops a damaged header from asking
// for gigabytes.
constexpr size_t kMaxFrames = size_t(48000) * 60 * 20;

std::string averror(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// FFmpeg's free functions want the address of a pointer, so unique_ptr cannot call them directly.
// Each of these closers passes the address of its own copy.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrCloser {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// Serves one run() only: the codec, frame and resampler are kept as members and released with the
// object. The output is held by reference and must outlive it.
class Decoder {
public:
    Decoder(int rate, int channels, DecodedSound& out, bool probe = false)
        : rate_(rate), channels_(channels), out_(out), probe_(probe) {}

    bool run(const std::string& path, std::string& error) {
        AVFormatContext* raw = nullptr;
        // Local files only: a name that looks like a URL, or a playlist inside a file,
        // must never make the decoder reach for the network.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        // The "file:" prefix stops a colon in the path from being read as a protocol name. When
        // opening fails, FFmpeg frees the context itself, which is why `raw` gets its owner only
        // after the check.
        int rc = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, &options);
        // FFmpeg leaves the options it did not use in the dictionary, so it is freed here on
        // success and failure alike.
        av_dict_free(&options);
        if (rc < 0) return fail(error, "cannot be opened: " + averror(rc));
        std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
        if ((rc = avformat_find_stream_info(format.get(), nullptr)) < 0)
            return fail(error, "has no readable streams: " + averror(rc));
        const AVCodec* codec = nullptr;
        int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream < 0 || !codec) return fail(error, "holds no decodable audio");
        // A probe stops long before the frame limit in the loop could apply, so it judges by the
        // stated length instead. The stream's own duration is preferred, then the container's;
        // when neither is known the length counts as 0 and passes. At 44100 frames a second the
        // limit of 57,600,000 frames is about 1306 seconds.
        if (probe_) {
            const AVStream* st = format->streams[stream];
            const double seconds = st->duration > 0 && st->time_base.den > 0
                                       ? static_cast<double>(st->duration) * av_q2d(st->time_base)
                                       : format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE
                                                              : 0;
            if (seconds * rate_ > static_cast<double>(kMaxFrames)) return fail(error, "is too long to play as a sound");
        }

        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_) return fail(error, "out of memory");
        avcodec_parameters_to_context(codec_.get(), format->streams[stream]->codecpar);
        if ((rc = avcodec_open2(codec_.get(), codec, nullptr)) < 0)
            return fail(error, "cannot be decoded: " + averror(rc));

        std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!packet || !frame_) return fail(error, "out of memory");

        out_.rate = rate_;
        out_.channels = channels_;
        out_.samples.clear();
        // Damaged packets are skipped: what decodes still plays.
        while (av_read_frame(format.get(), packet.get()) >= 0) {
            // Packets of other streams, and those the codec refuses, are passed over. Draining
            // after each accepted packet makes room for the next one.
            if (packet->stream_index == stream && avcodec_send_packet(codec_.get(), packet.get()) >= 0)
                if (!drain(error)) return false;
            // The same packet object is reused for each read, so its data has to be released
            // first.
            av_packet_unref(packet.get());
            if (probe_ && !out_.samples.empty()) return true;
            // Checked after each packet, so the output can pass the limit by no more than one
            // packet's worth of sound.
            if (out_.frames() > kMaxFrames) return fail(error, "is too long to play as a sound");
        }
        // A null packet tells the codec that the input has ended, and the drain that follows
        // collects the frames it was still holding back.
        avcodec_send_packet(codec_.get(), nullptr);
        if (!drain(error)) return false;
        // The resampler may also hold a few last samples, which a call without input brings out.
        // It does not exist if no frame was decoded.
        if (swr_) convert(nullptr, 0);
        if (out_.samples.empty()) return fail(error, "decodes to no sound");
        return true;
    }

private:
    // Clears the samples so that a failed run leaves no partial sound behind.
    bool fail(std::string& error, std::string why) {
        error = std::move(why);
        out_.samples.clear();
        return false;
    }

    bool drain(std::string& error) {
        // The loop ends when the codec needs more input, has finished or reports an error; none of
        // these counts as a failure here.
        while (avcodec_receive_frame(codec_.get(), frame_.get()) >= 0) {
            // Opened at the first frame, whose format, rate and layout describe what the codec
            // really delivers.
            if (!swr_ && !openResampler(error)) return false;
            convert(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
            av_frame_unref(frame_.get());
        }
        return true;
    }

    bool openResampler(std::string& error) {
        AVChannelLayout in{};
        // A frame may give a channel count without saying which speakers they are; the usual
        // layout for that count is used then, and mono if there is no count either.
        if (frame_->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame_->ch_layout.nb_channels > 0)
            av_channel_layout_copy(&in, &frame_->ch_layout);
        else
            av_channel_layout_default(&in, frame_->ch_layout.nb_channels > 0 ? frame_->ch_layout.nb_channels : 1);
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, channels_);
        SwrContext* s = nullptr;
        int rc = swr_alloc_set_opts2(&s, &outLayout, AV_SAMPLE_FMT_S16, rate_, &in,
                                     static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0, nullptr);
        // A mono sound goes to both sides at its own level, not 3 dB down as a centre
        // speaker would be mixed.
        if (rc >= 0 && s && in.nb_channels == 1 && channels_ == 2) {
            // One gain for each output side, both taken from the single input channel. The matrix
            // must be set before swr_init.
            const double both[2] = {1.0, 1.0};
            swr_set_matrix(s, both, 1);
        }
        // The resampler keeps its own copies of both layouts, so these can be released before it
        // is initialised.
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&outLayout);
        if (rc < 0 || !s || swr_init(s) < 0) {
            swr_free(&s);
            error = "has a sample format that cannot be converted";
            return false;
        }
        swr_.reset(s);
        return true;
    }

    void convert(const uint8_t** in, int inFrames) {
        // This is an upper bound that includes samples buffered from earlier calls, not the exact
        // number that will come out.
        int room = swr_get_out_samples(swr_.get(), inFrames);
        if (room <= 0) return;
        size_t at = out_.samples.size();
        out_.samples.resize(at + static_cast<size_t>(room) * static_cast<size_t>(channels_));
        uint8_t* dst = reinterpret_cast<uint8_t*>(out_.samples.data() + at);
        int got = swr_convert(swr_.get(), &dst, room, in, inFrames);
        // Cuts the buffer back to what was written. For stereo with room for 1100 frames and 1024
        // delivered, it grows by 2200 samples and ends up 2048 longer. An error counts as zero
        // frames.
        out_.samples.resize(at + static_cast<size_t>(got > 0 ? got : 0) * static_cast<size_t>(channels_));
    }

    int rate_;
    int channels_;
    DecodedSound& out_;
    bool probe_;
    std::unique_ptr<AVCodecContext, CodecCloser> codec_;
    std::unique_ptr<AVFrame, FrameCloser> frame_;
    std::unique_ptr<SwrContext, SwrCloser> swr_;
};

}  // namespace

bool decodeSound(const std::string& path, int rate, int channels, DecodedSound& out, std::string& error) {
    // FFmpeg's own chatter would reach stderr behind the engine log's back; failures are
    // reported once by the caller instead.
    av_log_set_level(AV_LOG_QUIET);
    // Rejected before a Decoder is made, since the rate and channel count set up the resampler and
    // size the output.
    if (rate <= 0 || channels <= 0) {
        error = "cannot be decoded for a device without a format";
        return false;
    }
    return Decoder(rate, channels, out).run(path, error);
}

bool probeSound(const std::string& path, std::string& error) {
    av_log_set_level(AV_LOG_QUIET);
    DecodedSound scratch;
    // The rate and channel count are fixed, so the answer does not depend on an audio device; the
    // few samples decoded are thrown away.
    return Decoder(44100, 2, scratch, true).run(path, error);
}

}  // namespace tw
