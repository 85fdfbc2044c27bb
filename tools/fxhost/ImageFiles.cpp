/*
 * Moves pictures between files and frames of float RGBA pixels stored row by row. Reading and PNG
 * writing go through Qt images with 16 bits per channel, so 1.0 corresponds to 65535. writeImage
 * picks the writer by extension, and writeEXR pushes one frame through an FFmpeg encoder and saves
 * the single packet as the file. Failures they detect are thrown as HostError with the file's
 * path.
 */
#include "tools/fxhost/ImageFiles.hpp"

#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include "platform/paths/Files.hpp"
#include "tools/fxhost/ServiceLibrary.hpp"

namespace fxhost {

namespace {

quint16 toWord(float v) { return quint16(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 65535.0f)); }

std::string lowerExtension(const std::filesystem::path& file)
{
    // The dot is part of the extension, and a name without one gives an empty string, which
    // writeImage refuses.
    std::string extension = file.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension;
}

// Through these deleters the FFmpeg objects are freed even when check throws midway.
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

void check(int status, const std::filesystem::path& file, const char* step)
{
    if (status < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(status, text, sizeof text);
        throw HostError(file.string() + ": " + step + ": " + text);
    }
}

} // namespace

Frame readImage(const std::filesystem::path& file)
{
    QImage image(QString::fromStdString(file.string()));
    if (image.isNull())
        throw HostError(file.string() + ": not a picture this host can read");
    // One known layout, with alpha not premultiplied, lets the loop read each row as QRgba64
    // whatever the file's own format.
    image = image.convertToFormat(QImage::Format_RGBA64);
    Frame frame(image.width(), image.height());
    for (int row = 0; row < image.height(); ++row) {
        const auto* line = reinterpret_cast<const QRgba64*>(image.constScanLine(row));
        for (int x = 0; x < image.width(); ++x)
            frame.pixels[size_t(row) * size_t(frame.width) + size_t(x)] = {
                line[x].red() / 65535.0f, line[x].green() / 65535.0f, line[x].blue() / 65535.0f,
                line[x].alpha() / 65535.0f};
    }
    return frame;
}

void writeImage(const Frame& frame, const std::filesystem::path& file)
{
    const std::string extension = lowerExtension(file);
    if (extension == ".png")
        return writePNG16(frame, file);
    if (extension == ".exr")
        return writeEXR(frame, file);
    throw HostError(file.string() + ": the output must be a .png or .exr file");
}

void writePNG16(const Frame& frame, const std::filesystem::path& file)
{
    QImage image(frame.width, frame.height, QImage::Format_RGBA64);
    for (int row = 0; row < frame.height; ++row) {
        auto* line = reinterpret_cast<QRgba64*>(image.scanLine(row));
        for (int x = 0; x < frame.width; ++x) {
            const Pixel& p = frame.pixels[size_t(row) * size_t(frame.width) + size_t(x)];
            line[x] = QRgba64::fromRgba64(toWord(p.r), toWord(p.g), toWord(p.b), toWord(p.a));
        }
    }
    // A frame with no width or no height makes a null image and ends here.
    if (image.isNull() || !image.save(QString::fromStdString(file.string()), "PNG"))
        throw HostError(file.string() + ": the PNG file could not be written");
}

void writeEXR(const Frame& frame, const std::filesystem::path& file)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_EXR);
    if (!codec)
        throw HostError(file.string() + ": this FFmpeg has no EXR encoder");
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context(avcodec_alloc_context3(codec));
    context->width = frame.width;
    context->height = frame.height;
    context->pix_fmt = AV_PIX_FMT_GBRAPF32LE;
    // An encoder does not open without a time base, even for one still picture.
    context->time_base = {1, 25};
    // Options have to be set before the encoder opens. The input stays 32-bit float; the encoder
    // converts it to half.
    av_opt_set(context->priv_data, "format", "half", 0);
    av_opt_set(context->priv_data, "compression", "zip16", 0);
    check(avcodec_open2(context.get(), codec, nullptr), file, "the encoder did not open");

    std::unique_ptr<AVFrame, FrameDeleter> picture(av_frame_alloc());
    picture->format = context->pix_fmt;
    picture->width = frame.width;
    picture->height = frame.height;
    // Format and size must be set first because they determine the buffers. Rows may be padded,
    // hence linesize below.
    check(av_frame_get_buffer(picture.get(), 0), file, "no frame memory");
    // Planes of this format: G, B, R, A.
    for (int row = 0; row < frame.height; ++row)
        for (int x = 0; x < frame.width; ++x) {
            const Pixel& p = frame.pixels[size_t(row) * size_t(frame.width) + size_t(x)];
            const float channels[4] = {p.g, p.b, p.r, p.a};
            // linesize counts bytes, so the row offset is added before the cast to float.
            for (int plane = 0; plane < 4; ++plane)
                reinterpret_cast<float*>(picture->data[plane] + row * picture->linesize[plane])[x] = channels[plane];
        }

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    check(avcodec_send_frame(context.get(), picture.get()), file, "the frame was refused");
    // The null frame marks the end of input, so the encoder releases a packet it may still be
    // holding back.
    check(avcodec_send_frame(context.get(), nullptr), file, "the encoder did not finish");
    check(avcodec_receive_packet(context.get(), packet.get()), file, "no encoded picture");
    std::error_code error;
    if (!platform::files::writeAtomically(
            file, std::string_view(reinterpret_cast<const char*>(packet->data), size_t(packet->size)), error))
        throw HostError(file.string() + ": the EXR file could not be written: " + error.message());
}

} // namespace fxhost
