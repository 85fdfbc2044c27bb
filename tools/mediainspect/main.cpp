// mediainspect FILE...: the facts the media layer reads from each file, then every frame and
// every sound block decoded once (a quick check of damaged files under a sanitizer).

#include <cstdio>
#include <exception>
#include <string>

#include "platform/media/AudioReader.hpp"
#include "platform/media/FrameReader.hpp"
#include "platform/media/MediaError.hpp"
#include "platform/media/MediaFile.hpp"
#include "platform/media/SequentialReader.hpp"

namespace {

using namespace platform::media;

// The tag's four bytes come out high byte first, with a dot for each one outside printable ASCII:
// 0x61766331 gives "avc1" and 0 gives "....".
std::string tagText(std::uint32_t tag)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((tag >> shift) & 0xFF);
        text.push_back(c >= 32 && c < 127 ? c : '.');
    }
    return text;
}

// An unknown duration is printed as -1. The range after the three colour tags has three outcomes:
// " full", " video", or nothing when the stream does not state it.
void printInfo(const MediaInfo& info)
{
    std::printf("container %s, duration %.6f s\n", info.container.c_str(), info.duration.value_or(-1.0));
    for (const auto& v : info.video)
        std::printf("video #%d %s '%s' %s, %dx%d, aspect %.4f, %.4f fps, %.0f b/s, %d-bit %s, tags %d/%d/%d%s, "
                    "transform %.0f %.0f %.0f %.0f\n",
                    v.streamIndex, v.codec.c_str(), tagText(v.codecTag).c_str(), v.profileName.c_str(), v.width,
                    v.height, v.pixelAspect, v.frameRate, v.dataRate, v.bitDepth, v.chroma.c_str(),
                    static_cast<int>(v.color.primaries), static_cast<int>(v.color.transfer),
                    static_cast<int>(v.color.matrix),
                    v.color.fullRange ? (*v.color.fullRange ? " full" : " video") : "", v.transform.a, v.transform.b,
                    v.transform.c, v.transform.d);
    for (const auto& a : info.audio)
        std::printf("audio #%d %s, %.0f Hz, %d ch, %d bits, %.0f b/s\n", a.streamIndex, a.codec.c_str(), a.sampleRate,
                    a.channels, a.bitsPerSample, a.dataRate);
}

// Works by reading to the end and discarding what it gets. A reader that throws ends the whole
// file here, so an error in the video leaves the sound undecoded; main prints the error.
void decodeAll(const char* path, const MediaInfo& info)
{
    if (!info.video.empty()) {
        SequentialReader reader(path, {});
        int frames = 0;
        double last = 0.0;
        // An empty result ends the loop, so a file with a video stream but no frames prints 0
        // frames, last at 0.
        while (auto frame = reader.next()) {
            ++frames;
            last = frame->time;
        }
        std::printf("decoded %d frames, last at %.6f s\n", frames, last);
        FrameReader random(path);
        const double end = info.duration.value_or(1.0);
        // The times jump back and forth on purpose of order: for 10 s they are 10, 0, 5, 3.333 and
        // 9, so one reader has to go backwards as well as forwards, and is asked for the very end
        // first. An unknown duration counts as 1 s.
        for (double t : {end, 0.0, end / 2, end / 3, end * 0.9})
            std::printf("frame at %.3f s starts at %.6f s\n", t, random.frame({t, 0.0, 64, true}).time);
    }
    if (!info.audio.empty()) {
        AudioReader reader(path);
        std::size_t samples = 0;
        while (auto block = reader.next())
            samples += block->samples.size();
        std::printf("decoded %zu audio samples\n", samples);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mediainspect FILE...\n");
        return 2;
    }
    // A file that fails does not stop the run: MediaError sets 1, another standard exception 3,
    // and later files that decode well leave the value alone.
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::printf("%s\n", argv[i]);
        try {
            const MediaInfo info = readInfo(argv[i]);
            printInfo(info);
            decodeAll(argv[i], info);
        } catch (const MediaError& error) {
            // Errors go to standard output so that they stay under the name of their file, printed
            // just before.
            std::printf("error: %s\n", error.what());
            status = 1;
        } catch (const std::exception& error) {
            std::printf("failure: %s\n", error.what());
            status = 3;
        }
    }
    return status;
}
