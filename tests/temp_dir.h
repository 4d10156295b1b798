// A fresh, empty directory of its own for a test, on POSIX and Windows
// alike: under the system's temporary folder, with a name no other test
// or run can have taken (creating it fails if it exists).
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

inline std::filesystem::path make_temp_dir(const std::string& prefix) {
    static std::mt19937_64 names{std::random_device{}()};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path dir = base / (prefix + "-" + std::to_string(names() % 1000000000u));
        std::error_code error;
        if (std::filesystem::create_directory(dir, error)) return dir;
    }
    throw std::runtime_error("no temporary directory could be made under " + base.string());
}
