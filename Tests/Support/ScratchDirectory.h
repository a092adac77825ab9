#pragma once

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace Zorv::Testing {

/// A new temporary directory that is the working directory while this object lives.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern =
            std::filesystem::canonical(std::filesystem::temp_directory_path()) / "Zorv-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), pattern);
        mPath = pattern;
        std::filesystem::current_path(mPath);
    }

    /// A child forked without exec that exits leaves it to its parent.
    ~ScratchDirectory() {
        if (getpid() != mOwner)
            return;
        std::error_code ignored;
        std::filesystem::current_path(mPath.parent_path(), ignored);
        std::filesystem::remove_all(mPath, ignored);
    }

    /// Empties the directory and changes back into it.
    void Clear() const {
        std::filesystem::permissions(mPath, std::filesystem::perms::owner_all);
        std::filesystem::current_path(mPath);
        for (const auto& entry : std::filesystem::directory_iterator(mPath)) {
            std::error_code ignored;
            std::filesystem::remove_all(entry, ignored);
        }
    }

private:
    std::filesystem::path mPath;
    pid_t mOwner = getpid();
};

} // namespace Zorv::Testing
