#include "WebmWriter.h"

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// How the encoder is set up, chosen by recording ten seconds of the saver at 20 frames a
// second: constant quality at a level where the rings' edges stay smooth (0.4 to 1.2 MB for
// the ten seconds, where the GIF takes 26 MB), a keyframe every two seconds so that a
// player can seek, and VP9's fastest real-time speed, so that recording costs about as much
// processor time as the GIF does.
const int kQuality = 30;      // cq-level, 0 (best) to 63
const int kCpuUsed = 8;       // VP9's speed setting, 0 (slowest) to 9
const int kKeyframeSeconds = 2;

struct PaletteYuv {
    uint8 y[256];
    int u[256]; // not rounded, so that four of them are averaged exactly
    int v[256];
};

// ITU-R BT.601 in studio range, as VP9 assumes unless told otherwise. U and V are kept
// multiplied by 256.
void ToYuv(const rgb_color palette[256], PaletteYuv* yuv)
{
    for (int i = 0; i < 256; i++) {
        double r = palette[i].red, g = palette[i].green, b = palette[i].blue;
        yuv->y[i] = static_cast<uint8>(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
        yuv->u[i] = static_cast<int>(std::lround(256 * (128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255)));
        yuv->v[i] = static_cast<int>(std::lround(256 * (128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255)));
    }
}

} // namespace

struct WebmWriter::Encoder {
    vpx_codec_ctx_t codec {};
    vpx_image_t image {};
    bool codecOpen = false;
    bool imageAllocated = false;

    ~Encoder()
    {
        if (codecOpen)
            vpx_codec_destroy(&codec);
        if (imageAllocated)
            vpx_img_free(&image);
    }
};

WebmWriter::WebmWriter() = default;

WebmWriter::~WebmWriter()
{
    Abandon();
}

bool WebmWriter::Failed(const std::string& what, std::string* error)
{
    *error = what;
    Abandon();
    return false;
}

bool WebmWriter::Open(const std::string& path, int width, int height, int framesPerSecond,
    int64 expectedFrames, std::string* error)
{
    Abandon();
    path_ = path;
    width_ = width;
    height_ = height;
    framesPerSecond_ = framesPerSecond;
    frames_ = 0;
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 || framesPerSecond < 1) {
        *error = "cannot record " + path + ": a WebM video needs an even size and a frame rate";
        return false;
    }
    if (!file_.Create(path, error))
        return false;

    encoder_ = std::make_unique<Encoder>();
    vpx_codec_iface_t* vp9 = vpx_codec_vp9_cx();
    vpx_codec_enc_cfg_t config;
    if (vpx_codec_enc_config_default(vp9, &config, 0) != VPX_CODEC_OK)
        return Failed("cannot record " + path + ": the VP9 encoder cannot be set up", error);
    config.g_w = static_cast<unsigned>(width);
    config.g_h = static_cast<unsigned>(height);
    config.g_timebase = { 1, framesPerSecond };
    config.g_threads = 2;
    config.g_lag_in_frames = 0; // each frame out as it goes in
    config.g_error_resilient = 0;
    config.rc_end_usage = VPX_Q;
    config.kf_mode = VPX_KF_AUTO;
    config.kf_max_dist = static_cast<unsigned>(kKeyframeSeconds * framesPerSecond);
    if (vpx_codec_enc_init(&encoder_->codec, vp9, &config, 0) != VPX_CODEC_OK)
        return Failed("cannot record " + path + ": the VP9 encoder cannot be started", error);
    encoder_->codecOpen = true;
    vpx_codec_control(&encoder_->codec, VP8E_SET_CQ_LEVEL, kQuality);
    vpx_codec_control(&encoder_->codec, VP8E_SET_CPUUSED, kCpuUsed);
    vpx_codec_control(&encoder_->codec, VP9E_SET_COLOR_SPACE, VPX_CS_BT_601);
    vpx_codec_control(&encoder_->codec, VP9E_SET_ROW_MT, 1u);

    if (vpx_img_alloc(&encoder_->image, VPX_IMG_FMT_I420, static_cast<unsigned>(width),
            static_cast<unsigned>(height), 16) == nullptr)
        return Failed("cannot record " + path + ": " + std::strerror(ENOMEM), error);
    encoder_->imageAllocated = true;

    const int64 frameNanoseconds = 1000000000LL / framesPerSecond;
    std::string reason;
    if (!muxer_.Start(file_.Descriptor(), width, height, frameNanoseconds,
            std::max<int64>(1, expectedFrames) * frameNanoseconds, &reason))
        return Failed("cannot write " + path + ": " + reason, error);
    return true;
}

bool WebmWriter::AddFrame(const uint8* indices, const rgb_color palette[256], std::string* error)
{
    if (encoder_ == nullptr) {
        *error = "cannot write " + path_ + ": the file is not open";
        return false;
    }
    PaletteYuv yuv;
    ToYuv(palette, &yuv);
    vpx_image_t& image = encoder_->image;
    for (int y = 0; y < height_; y++) {
        const uint8* row = indices + static_cast<size_t>(y) * width_;
        uint8* luma = image.planes[VPX_PLANE_Y] + static_cast<size_t>(y) * image.stride[VPX_PLANE_Y];
        for (int x = 0; x < width_; x++)
            luma[x] = yuv.y[row[x]];
    }
    // Each chroma sample is the mean of the four pixels it covers.
    for (int y = 0; y < height_ / 2; y++) {
        const uint8* top = indices + static_cast<size_t>(2 * y) * width_;
        const uint8* bottom = top + width_;
        uint8* u = image.planes[VPX_PLANE_U] + static_cast<size_t>(y) * image.stride[VPX_PLANE_U];
        uint8* v = image.planes[VPX_PLANE_V] + static_cast<size_t>(y) * image.stride[VPX_PLANE_V];
        for (int x = 0; x < width_ / 2; x++) {
            uint8 a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
            u[x] = static_cast<uint8>((yuv.u[a] + yuv.u[b] + yuv.u[c] + yuv.u[d] + 512) / 1024);
            v[x] = static_cast<uint8>((yuv.v[a] + yuv.v[b] + yuv.v[c] + yuv.v[d] + 512) / 1024);
        }
    }
    if (vpx_codec_encode(&encoder_->codec, &image, frames_, 1, 0, VPX_DL_REALTIME) != VPX_CODEC_OK)
        return Failed("cannot record " + path_ + ": " + vpx_codec_error(&encoder_->codec), error);
    frames_++;
    return Drain(error);
}

bool WebmWriter::Drain(std::string* error)
{
    vpx_codec_iter_t iterator = nullptr;
    while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&encoder_->codec, &iterator)) {
        if (packet->kind != VPX_CODEC_CX_FRAME_PKT)
            continue;
        int64 nanoseconds = packet->data.frame.pts * 1000000000LL / framesPerSecond_;
        bool keyframe = (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0;
        std::string reason;
        if (!muxer_.AddFrame(packet->data.frame.buf, packet->data.frame.sz, nanoseconds,
                keyframe, &reason))
            return Failed("cannot write " + path_ + ": " + reason, error);
    }
    return true;
}

bool WebmWriter::Finish(std::string* error)
{
    if (encoder_ == nullptr) {
        *error = "cannot write " + path_ + ": the file is not open";
        return false;
    }
    // Frames the encoder still holds come out when it is given none.
    if (vpx_codec_encode(&encoder_->codec, nullptr, frames_, 1, 0, VPX_DL_REALTIME) != VPX_CODEC_OK)
        return Failed("cannot record " + path_ + ": " + vpx_codec_error(&encoder_->codec), error);
    if (!Drain(error))
        return false;
    std::string reason;
    if (!muxer_.Finish(frames_ * 1000000000LL / framesPerSecond_, &reason))
        return Failed("cannot write " + path_ + ": " + reason, error);
    encoder_.reset();
    return file_.Commit(error);
}

void WebmWriter::Abandon()
{
    int savedErrno = errno;
    encoder_.reset();
    file_.Discard();
    errno = savedErrno;
}

} // namespace platform
