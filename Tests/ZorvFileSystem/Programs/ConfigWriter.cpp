// Usage: ConfigWriter PATH NAME
//
// Writes the key S/k of the config file PATH again and again, each time with the value "NAME-<count>"
// followed by kValuePadding letters "x", until it is killed. It ends by itself after a minute, or once the
// folder of PATH is gone.

#include "ZorvFileSystem/Config/Config.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace {

/// Long enough for a write to take a while.
constexpr std::size_t kValuePadding = 256 * 1024;

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const std::filesystem::path folder = std::filesystem::path(argv[1]).parent_path();
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (long count = 0; std::chrono::steady_clock::now() < end && std::filesystem::exists(folder); ++count) {
        const std::string value =
            std::string(argv[2]) + "-" + std::to_string(count) + std::string(kValuePadding, 'x');
        Zorv::WriteConfigValue(argv[1], "S", "k", value.c_str());
    }
}
