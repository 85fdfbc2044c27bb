#pragma once
// The bundle table "ContrastShapes.bin": 20 response curves of 257 samples that shape contrasts
// between 1 and 2. Without it such contrasts are linear, a legal state.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>

struct ContrastShapes {
    static constexpr int count = 20;
    static constexpr int samples = 257;
    // 20 x 257 little-endian 32-bit floats, no header.
    static constexpr std::size_t byteCount = std::size_t(count) * samples * 4;
    static constexpr const char* resourceName = "ContrastShapes.bin";

    using Curve = std::array<float, samples>;
    // Curve 2g + side belongs to contrast 1 + g/10, side 0 below the pivot, 1 above; each is
    // sampled at x = j/256.
    std::array<Curve, count> curves{};

    // The table in a file of exactly the format; nothing when missing, unreadable or of any
    // other length.
    static std::optional<ContrastShapes> load(const std::filesystem::path& file);
    // The bundled table, read once on first use.
    static const std::optional<ContrastShapes>& bundled();
};
