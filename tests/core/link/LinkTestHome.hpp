#pragma once
// A home folder of its own for one test, so that link folders of tests running at once never meet.

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/TempDir.hpp"

class LinkTestHome : public ::testing::Test {
protected:
    testing_support::TempDir m_home;
    testing_support::ScopedEnv m_homeEnv{"HOME", m_home.path().string()};
    testing_support::ScopedEnv m_dataEnv{"XDG_DATA_HOME", (m_home / ".local/share").string()};
};

// Valid instance ids in both letter cases.
inline constexpr const char* kUpperId = "0B6E3A1C-6F7D-4B5E-9A2F-3C4D5E6F7A8B";
inline constexpr const char* kLowerId = "0b6e3a1c-6f7d-4b5e-9a2f-3c4d5e6f7a8b";
