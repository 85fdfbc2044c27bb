#pragma once
// A LUT library of its own for one test, with LUTs installed from .cube text.

#include <fstream>
#include <string>

#include "core/model/CubeLUT.hpp"
#include "core/model/CustomLUT.hpp"
#include "tests/support/TempDir.hpp"

class LutLibrary {
public:
    // The 2-point identity and its inverse (1 - x).
    static constexpr const char* identity = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    static constexpr const char* inverse = "LUT_3D_SIZE 2\n1 1 1\n0 1 1\n1 0 1\n0 0 1\n1 1 0\n0 1 0\n1 0 0\n0 0 0\n";

    LutLibrary() : m_env("XDG_DATA_HOME", (m_dir.path() / "data").string()) { }

    CustomLUT install(const std::string& text, double intensity = 1.0, const std::string& fileName = "lut.cube") const
    {
        const auto source = m_dir / fileName;
        std::ofstream(source) << text;
        return CustomLUT{CubeLUT::install(source), fileName, intensity, std::nullopt};
    }

private:
    testing_support::TempDir m_dir;
    testing_support::ScopedEnv m_env;
};
