#pragma once
// Small media files made with the ffmpeg program the first time a test of the process asks for
// one, in a temporary folder of the process. Pictures carry their frame number as a flat grey
// level so that tests can tell which frame came back.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/TempDir.hpp"

extern char** environ;

namespace testing_support {

// Runs a program with arguments (no shell); true when it exits with status 0.
inline bool runProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs ffmpeg quietly with the given arguments after the global options; throws on failure.
inline void ffmpeg(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
    if (!runProgram(arguments))
        throw std::runtime_error("ffmpeg failed making " + arguments.back());
}

enum class TestClip {
    prores,    // 1920x1080 ProRes 422 HQ, 24000/1001 fps, 12 frames, stereo PCM; 10-bit grey 64 + 64 n
    h264,      // 160x90 H.264 High, 25 fps, 50 frames, key frame every 10, B-frames; grey 16 + 4 n
    hevc10,    // 128x72 HEVC Main 10 lossless, 25 fps, 10 frames, BT.2020 / HLG tags;
               // left half 10-bit grey 400 + 8 n, right half one code higher
    audioOnly, // AAC, 48 kHz stereo, 1 s of 440 Hz
    rotated,   // 32x16 H.264 with a quarter-turn display matrix; left quarter white
    h264At24,  // 64x36 H.264, 24 fps, 72 frames (3 s), every frame a key frame, AAC sound; grey 16 + 3 n
};

inline constexpr int kH264Frames = 50;
inline constexpr double kH264Rate = 25.0;
inline constexpr int kProResFrames = 12;
inline constexpr int kH264At24Frames = 72;

// The frame number that a flat 8-bit grey picture of TestClip::h264 encodes, read from the red
// value of a decoded pixel.
inline int h264FrameNumber(float red) { return static_cast<int>(std::lround(red * 219.0 / 4.0)); }
// The same for TestClip::h264At24.
inline int h264At24FrameNumber(float red) { return static_cast<int>(std::lround(red * 219.0 / 3.0)); }
// The same for the 10-bit grey of TestClip::prores.
inline int proresFrameNumber(float red) { return static_cast<int>(std::lround(red * 876.0 / 64.0)); }

class TestMedia {
public:
    static TestMedia& shared()
    {
        static TestMedia media;
        return media;
    }

    std::filesystem::path path(TestClip clip)
    {
        const std::lock_guard lock(m_mutex);
        if (auto found = m_made.find(clip); found != m_made.end())
            return found->second;
        const std::filesystem::path made = make(clip);
        m_made.emplace(clip, made);
        return made;
    }

    const std::filesystem::path& folder() const { return m_folder.path(); }

private:
    std::filesystem::path make(TestClip clip) const
    {
        switch (clip) {
        case TestClip::prores: {
            const auto out = m_folder / "prores-hq.mov";
            ffmpeg({"-f", "lavfi", "-i",
                    "nullsrc=s=1920x1080:r=24000/1001:d=0.5005,format=yuv422p10le,geq=lum='64+N*64':cb=512:cr=512",
                    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.5", "-c:v", "prores_ks",
                    "-profile:v", "3", "-c:a", "pcm_s16le", "-ac", "2", out.string()});
            return out;
        }
        case TestClip::h264: {
            const auto out = m_folder / "h264.mp4";
            ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=160x90:r=25,format=yuv420p,geq=lum='16+N*4':cb=128:cr=128",
                    "-frames:v", "50", "-c:v", "libx264", "-profile:v", "high", "-g", "10", "-keyint_min", "10", "-bf",
                    "2", "-movflags", "+faststart", out.string()});
            return out;
        }
        case TestClip::hevc10: {
            const auto out = m_folder / "hevc10.mp4";
            ffmpeg({"-f",
                    "lavfi",
                    "-i",
                    "nullsrc=s=128x72:r=25,format=yuv420p10le,geq=lum='if(lt(X,64),400,401)+N*8':cb=512:cr=512",
                    "-frames:v",
                    "10",
                    "-c:v",
                    "libx265",
                    "-x265-params",
                    "lossless=1:log-level=error",
                    "-tag:v",
                    "hvc1",
                    "-color_primaries",
                    "bt2020",
                    "-color_trc",
                    "arib-std-b67",
                    "-colorspace",
                    "bt2020nc",
                    "-color_range",
                    "tv",
                    out.string()});
            return out;
        }
        case TestClip::audioOnly: {
            const auto out = m_folder / "audio.m4a";
            ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-ac", "2", "-c:a", "aac",
                    out.string()});
            return out;
        }
        case TestClip::h264At24: {
            const auto out = m_folder / "h264-24.mp4";
            ffmpeg({"-f",        "lavfi", "-i",   "nullsrc=s=64x36:r=24,format=yuv420p,geq=lum='16+N*3':cb=128:cr=128",
                    "-f",        "lavfi", "-i",   "sine=frequency=440:sample_rate=48000:duration=3",
                    "-frames:v", "72",    "-c:v", "libx264",
                    "-g",        "1",     "-qp",  "0",
                    "-c:a",      "aac",   "-ac",  "2",
                    out.string()});
            return out;
        }
        case TestClip::rotated: {
            const auto plain = m_folder / "upright-source.mp4";
            ffmpeg({"-f", "lavfi", "-i",
                    "nullsrc=s=32x16:r=25,format=yuv444p,geq=lum='if(lt(X,8),235,16)':cb=128:cr=128", "-frames:v", "2",
                    "-c:v", "libx264", "-qp", "0", plain.string()});
            const auto out = m_folder / "rotated.mov";
            ffmpeg({"-i", plain.string(), "-c", "copy", "-metadata:s:v", "rotate=90", out.string()});
            return out;
        }
        }
        throw std::logic_error("unknown test clip");
    }

    TempDir m_folder;
    std::mutex m_mutex;
    std::map<TestClip, std::filesystem::path> m_made;
};

inline std::filesystem::path testClip(TestClip clip) { return TestMedia::shared().path(clip); }

// Writes the first `bytes` bytes of `source` to `target`: a file cut off in the middle.
inline void writeTruncatedCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                               std::size_t bytes)
{
    std::ifstream whole(source, std::ios::binary);
    const std::string contents((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::ofstream(target, std::ios::binary) << contents.substr(0, bytes);
}

} // namespace testing_support
