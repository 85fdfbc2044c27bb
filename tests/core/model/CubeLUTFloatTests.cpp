// The float path of CubeLUT against its double forms, every instruction-set build this processor
// runs: lattice points, the domain's corners and faces, points outside it, NaN and infinities,
// within the tolerance of a pixel function, 1e-5 of the largest component (at least 1e-3).

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/CubeLUT.hpp"
#include "core/model/CubeLUTFloat.hpp"
#include "core/model/InstructionSet.hpp"

namespace {

// Infinity and NaN are named here because probes puts them into the input colours.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A non-separable cube with a little noise, so that every cell and tetrahedron differs.
CubeLUT makeCube(int size, const Vec3& lo, const Vec3& hi, unsigned seed)
{
    // The caller's seed fixes the noise, so a failing cube can be built again with the same
    // standard library.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> values;
    // A lattice of size points spans size - 1 intervals: size 5 gives a step of 0.25, and index 4
    // lands on 1. A size of 1 would divide by zero.
    const double step = 1.0 / (size - 1);
    // Red has to be the innermost loop, since the table runs red fastest: the texel (r, g, b)
    // starts at value 3 * (r + size * (g + size * b)).
    for (int b = 0; b < size; ++b)
        for (int g = 0; g < size; ++g)
            for (int r = 0; r < size; ++r) {
                const double R = r * step, G = g * step, B = b * step;
                // The R * G terms bend the surface inside a cell, so trilinear and tetrahedral
                // results differ there and a build that ran the wrong one would be noticed.
                values.push_back(float(0.1 + 0.8 * R * (0.7 + 0.3 * G)) + noise(random));
                values.push_back(float(0.1 + std::sqrt(G * (0.8 + 0.2 * B))) + noise(random));
                values.push_back(float(0.2 + 0.5 * (B + R * G)) + noise(random));
            }
    return CubeLUT(size, lo, hi, std::move(values));
}

// Colours that probe the cube: every lattice point of small cubes, the domain's corners, points on
// each face and edge, inside at random, just and far outside, NaN and infinities in each channel.
std::vector<float> probes(const CubeLUT& cube, unsigned seed)
{
    std::mt19937 random(seed);
    const Vec3& lo = cube.domainMin();
    const Vec3& hi = cube.domainMax();
    // Maps t to channel c of the domain: 0 is the lower bound, 1 the upper, anything else lies
    // outside. With bounds -0.25 and 1.5, t = -3 gives -5.5.
    const auto at = [&](size_t c, double t) { return float(lo[c] + (hi[c] - lo[c]) * t); };
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<float> p;
    const int n = cube.size();
    // The lattice grows with the cube of the size: 125 points at size 5, but 35937 at size 33.
    if (n <= 5)
        for (int b = 0; b < n; ++b)
            for (int g = 0; g < n; ++g)
                for (int r = 0; r < n; ++r)
                    p.insert(p.end(),
                             {at(0, double(r) / (n - 1)), at(1, double(g) / (n - 1)), at(2, double(b) / (n - 1))});
    // Bits 0, 1 and 2 of the counter choose the bound of red, green and blue: corner 5 is red
    // high, green low, blue high.
    for (int corner = 0; corner < 8; ++corner)
        p.insert(p.end(), {at(0, corner & 1), at(1, (corner >> 1) & 1), at(2, (corner >> 2) & 1)});
    // Positions of one channel, in order: on either face, just past either face, and far out on
    // both sides.
    const double specials[] = {0.0, 1.0, -1e-3, 1.0 + 1e-3, -3.0, 40.0};
    for (size_t c = 0; c < 3; ++c)
        for (const double s : specials)
            for (int k = 0; k < 5; ++k) {
                float colour[3] = {at(0, unit(random)), at(1, unit(random)), at(2, unit(random))};
                colour[c] = at(c, s);
                // The second channel takes the opposite bound: red at 0 puts green at 1, red at 1
                // puts green at 0. The remainder wraps blue round to red.
                if (k == 0) // an edge: a second channel on a face too
                    colour[(c + 1) % 3] = at((c + 1) % 3, s < 0.5 ? 1.0 : 0.0);
                p.insert(p.end(), colour, colour + 3);
            }
    for (size_t c = 0; c < 3; ++c)
        for (const float s : {kNaN, kInf, -kInf, 3e38f, -3e38f}) {
            // The other two channels stay ordinary, so a special value that leaked into their
            // weights would show. 3e38 is still finite, but scaling it by the lattice size can
            // overflow a float, whose largest value is about 3.4e38.
            float colour[3] = {at(0, unit(random)), at(1, unit(random)), at(2, unit(random))};
            colour[c] = s;
            p.insert(p.end(), colour, colour + 3);
        }
    p.insert(p.end(), {kNaN, kNaN, kNaN, kInf, kInf, kInf, -kInf, -kInf, -kInf});
    // Ties between the fractions, where the tetrahedron is chosen by the order of the tests.
    for (int k = 0; k < 20; ++k) {
        // Red and green share t in each of these colours, and for odd k blue does too, which
        // covers a tie of two fractions and a tie of all three.
        const double t = unit(random);
        p.insert(p.end(), {at(0, t), at(1, t), at(2, k % 2 ? t : unit(random))});
    }
    for (int k = 0; k < 200; ++k)
        p.insert(p.end(), {at(0, unit(random)), at(1, unit(random)), at(2, unit(random))});
    return p;
}

// Empty when every result is within the tolerance of the double form's.
std::string difference(const CubeLUT& cube, bool tetrahedral, const std::vector<float>& in,
                       const std::vector<float>& out)
{
    std::ostringstream problem;
    // Nine significant digits are enough to tell any two floats apart, so a printed colour can be
    // used to repeat a failure.
    problem.precision(9);
    size_t wrong = 0;
    for (size_t i = 0; i < in.size(); i += 3) {
        // Widening float to double is exact, so both forms are given the same colour. The loop
        // needs whole triples and an out as long as in.
        const RGB rgb{in[i], in[i + 1], in[i + 2]};
        const RGB expected = tetrahedral ? cube.sampleTetrahedral(rgb) : cube.sample(rgb);
        // The largest component sets the tolerance for all three channels: 0.5 allows an error of
        // 5e-6. The floor of 1e-3 keeps it from shrinking to zero for black.
        const double scale = std::max({std::fabs(expected.x), std::fabs(expected.y), std::fabs(expected.z), 1e-3});
        for (size_t c = 0; c < 3; ++c)
            if (!(std::fabs(double(out[i + c]) - expected[c]) <= 1e-5 * scale) && ++wrong <= 4)
                problem << "colour " << in[i] << " " << in[i + 1] << " " << in[i + 2] << " channel " << c << ": "
                        << out[i + c] << " instead of " << expected[c] << "\n";
    }
    if (wrong > 4)
        problem << wrong - 4 << " more\n";
    return problem.str();
}

struct CubeCase {
    int size;
    Vec3 lo;
    Vec3 hi;
};

// The domains of the second and fourth cube differ by channel, so using another channel's bounds
// would show; bounds such as 0.1 also round when narrowed to float.
const CubeCase kCubes[] = {
    {2, {0, 0, 0}, {1, 1, 1}},
    {5, {-0.25, 0.5, 0}, {1.5, 2, 4}},
    {17, {0, 0, 0}, {1, 1, 1}},
    {33, {0, -0.1, 0.1}, {1, 1.2, 0.9}},
};

// The order gives the build number in a failure message: 0 is the baseline, then v3, then v4. A
// wider build is listed only if the processor reaches its level, because running instructions it
// lacks would end the process.
std::vector<cube_lut_float::Sampler> everySampler()
{
    std::vector<cube_lut_float::Sampler> samplers{&cube_lut_float::sample_baseline};
#if defined(QUORIN_CPU_VARIANTS_X86)
    if (instruction_set::widest() >= instruction_set::Level::v3)
        samplers.push_back(&cube_lut_float::sample_v3);
    if (instruction_set::widest() >= instruction_set::Level::v4)
        samplers.push_back(&cube_lut_float::sample_v4);
#endif
    return samplers;
}

TEST(CubeLUTFloat, EveryBuildMatchesTheDoubleSampling)
{
    for (const CubeCase& c : kCubes) {
        const CubeLUT cube = makeCube(c.size, c.lo, c.hi, unsigned(c.size));
        const std::vector<float> in = probes(cube, unsigned(100 + c.size));
        // The samplers read four floats per texel where the cube stores three: 24 values become 32
        // floats, and the fourth of each texel stays 0.
        std::vector<float> texels(4 * cube.values().size() / 3);
        for (size_t i = 0; 4 * i < texels.size(); ++i)
            std::copy_n(cube.values().data() + 3 * i, 3, texels.data() + 4 * i);
        // The lattice points into texels, so that vector must stay alive and keep its size while
        // the samplers run.
        const cube_lut_float::Lattice lattice{texels.data(),
                                              c.size,
                                              {float(c.lo.x), float(c.lo.y), float(c.lo.z)},
                                              {float(c.hi.x), float(c.hi.y), float(c.hi.z)}};
        const std::vector<cube_lut_float::Sampler> samplers = everySampler();
        for (size_t s = 0; s < samplers.size(); ++s)
            for (const bool tetrahedral : {false, true}) {
                std::vector<float> out(in.size());
                // The last argument counts colours, not floats.
                samplers[s](lattice, tetrahedral, in.data(), out.data(), in.size() / 3);
                EXPECT_EQ(difference(cube, tetrahedral, in, out), "")
                    << "size " << c.size << ", build " << s << (tetrahedral ? ", tetrahedral" : ", trilinear");
            }
    }
}

// This test goes through CubeLUT's own buffer overloads instead of calling the samplers directly.
TEST(CubeLUTFloat, AnyCountInPlaceOrNotGivesTheSameColours)
{
    const CubeLUT cube = makeCube(9, {0, 0, 0}, {1, 1, 1}, 7);
    const std::vector<float> all = probes(cube, 8);
    // Counts below, at and past the widest block, and one that leaves a partial block.
    for (const size_t count : {size_t(0), size_t(1), size_t(7), size_t(16), size_t(17), all.size() / 3})
        for (const bool tetrahedral : {false, true}) {
            const std::vector<float> in(all.begin(), all.begin() + std::ptrdiff_t(3 * count));
            // The filler lies far below anything the cube holds, so a colour left unwritten at the
            // end of the buffer fails the comparison.
            std::vector<float> out(in.size(), -7.0f);
            std::vector<float> inPlace = in;
            if (tetrahedral) {
                cube.sampleTetrahedral(in, out);
                cube.sampleTetrahedral(inPlace, inPlace);
            } else {
                cube.sample(in, out);
                cube.sample(inPlace, inPlace);
            }
            EXPECT_EQ(difference(cube, tetrahedral, in, out), "") << count << " colours";
            // The two results must be equal exactly, not within the tolerance. A NaN in either
            // would fail too, since it never equals itself.
            EXPECT_EQ(out, inPlace) << count << " colours";
        }
}

TEST(CubeLUTFloat, RefusesPartialTriplesAndMismatchedResults)
{
    const CubeLUT cube = makeCube(2, {0, 0, 0}, {1, 1, 1}, 1);
    std::vector<float> four(4, 0.5f);
    std::vector<float> three(3, 0.5f);
    std::vector<float> six(6, 0.5f);
    // The lengths agree here, so only the incomplete second triple can cause the refusal; the next
    // two calls pass whole triples of different lengths.
    EXPECT_THROW(cube.sampleTetrahedral(four, four), std::invalid_argument);
    EXPECT_THROW(cube.sampleTetrahedral(three, six), std::invalid_argument);
    EXPECT_THROW(cube.sample(six, three), std::invalid_argument);
    // The refusal must come before the first write: three was the destination of the last call and
    // still holds its old values.
    EXPECT_EQ(three, std::vector<float>(3, 0.5f));
}

} // namespace
