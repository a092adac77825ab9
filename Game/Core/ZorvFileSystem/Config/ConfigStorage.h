#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// How the config code reaches files: through the providers, and on disk whatever the case of the path.

namespace Zorv::ConfigStorage {

/// Where `path` is on disk, or where it would be created.
std::string DiskPathOf(std::string path);

/// NormalizeConfigPath of `path`, unless that leads to another file or cache, as it can on a volume that
/// tells cases apart. Then only the separators are normalised.
std::string NormalFormOf(std::string path);

bool Exists(const std::string& path);

/// The bytes from the first provider that can open the file. Nothing when there is none or the read fails.
std::optional<std::vector<char>> Read(const std::string& path);

/// Removes an empty directory that stands where the file belongs.
void MakeRoomFor(const std::string& path);

/// Passes the file's bytes, none for a new file, through `edit` and stores the result with the first provider
/// that opens the file for writing. A loose file is replaced atomically; after another provider's failure the
/// old bytes are written back.
bool Rewrite(const std::string& path, const std::function<std::string(std::string)>& edit);

} // namespace Zorv::ConfigStorage
