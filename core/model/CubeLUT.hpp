#pragma once
// A parsed 3D LUT in the .cube text format, its two interpolations and the LUT library: the
// installed files and the process-wide cache of parsed LUTs.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Vec3.hpp"

class CubeLUT {
public:
    // Points per axis a LUT may have.
    static constexpr std::int64_t minSize = 2;
    static constexpr std::int64_t maxSize = 129;
    // The largest .cube file read into memory.
    static constexpr std::uintmax_t maxFileBytes = 512u << 20;

    // The reader's refusal; what() is the text shown to the user.
    class ParseError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
        const char* errorDescription() const { return what(); }
    };

    // values holds size^3 R, G, B triples, red varying fastest, then green, then blue. Throws
    // std::invalid_argument when the size or the count of values does not fit.
    CubeLUT(int size, const Vec3& domainMin, const Vec3& domainMax, std::vector<float> values);

    static CubeLUT parse(std::string_view text);

    int size() const { return m_size; }
    const Vec3& domainMin() const { return m_domainMin; }
    const Vec3& domainMax() const { return m_domainMax; }
    const std::vector<float>& values() const { return m_values; }

    RGB sample(const RGB& rgb) const;
    RGB sampleTetrahedral(const RGB& rgb) const;
    // The same for many colours in float: `rgb` holds packed R, G, B triples and `out` as many
    // floats (it may be `rgb` itself). Within float rounding of the double forms above. Throws
    // std::invalid_argument when the sizes do not fit.
    void sample(std::span<const float> rgb, std::span<float> out) const;
    void sampleTetrahedral(std::span<const float> rgb, std::span<float> out) const;

    // The LUT library folder.
    static std::filesystem::path folder();
    // The cached or freshly loaded LUT of an installed file name; null on any failure. Cached LUTs
    // are shared, never copied.
    static std::shared_ptr<const CubeLUT> named(std::string_view name);
    // Copies a .cube file into the library and returns its installed name. Throws ParseError for a
    // file the reader refuses and std::filesystem::filesystem_error for file failures.
    static std::string install(const std::filesystem::path& source);

private:
    struct Cell {
        // Float offset of the cell's origin entry.
        size_t origin = 0;
        double fr = 0.0;
        double fg = 0.0;
        double fb = 0.0;
    };
    Cell cell(const RGB& rgb) const;
    double axis(double x, int channel, size_t& index) const;
    void sampleFloats(std::span<const float> rgb, std::span<float> out, bool tetrahedral) const;

    int m_size = 0;
    Vec3 m_domainMin;
    Vec3 m_domainMax;
    std::vector<float> m_values;
    // Lattice steps per unit of input, per channel.
    Vec3 m_scale;
    // Float offsets of one step along green and along blue.
    size_t m_strideG = 0;
    size_t m_strideB = 0;
    // The values four floats a texel (the fourth unused), for the float path's one load a texel:
    // made on its first use, as most LUTs are only ever sampled in double. Copies share them.
    struct Texels {
        std::once_flag once;
        std::vector<float> values;
    };
    const std::vector<float>& texels() const;
    std::shared_ptr<Texels> m_texels = std::make_shared<Texels>();
};
