// Usage: ConfigWriter PATH NAME
//        ConfigWriter PATH NAME COUNT [KEY]
//
// Writes the key S/k of the config file PATH again and again, each time with the value "NAME-<count>"
// followed by kValuePadding letters "x", until it is killed. It ends by itself after a minute, or once the
// folder of PATH is gone.
//
// With COUNT, it writes the short value "NAME-<count>" COUNT times instead, to S/KEY (S/k without KEY), as
// fast as it can, and exits with the number of writes that failed (at most 100), which it also prints instead
// of logging each one.

#include "ZorvFileSystem/Config/Config.h"
#include "ZorvLogging/Logger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

/// Long enough for a write to take a while.
constexpr std::size_t kValuePadding = 256 * 1024;

int WriteCounted(const char* path, const std::string& name, long count, const char* key) {
    Zorv::Logger::Disable();
    long failed = 0;
    for (long i = 0; i < count; ++i)
        failed += !Zorv::WriteConfigValue(path, "S", key, (name + "-" + std::to_string(i)).c_str());
    if (failed != 0)
        std::fprintf(stderr, "%ld of %ld writes to %s failed\n", failed, count, path);
    return static_cast<int>(std::min(failed, 100L));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 || argc == 5)
        return WriteCounted(argv[1], argv[2], std::atol(argv[3]), argc == 5 ? argv[4] : "k");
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
