/*
 * Lists files on disk through glob. ToGlobPattern rewrites the caller's pattern for it, and the
 * constructor collects all matches at once. The names are thus a snapshot, while each entry's mode
 * is read only when the iterator reaches it. SkipToWantedEntry runs after construction and after
 * each step, so that index, name and mode describe the same entry.
 */
#include "ZorvFileSystem/FileProvision/Iterators/LooseFileIterator.h"

#include "ZorvStandard/SystemHooks/FileFunctions.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"

#include <glob.h>

namespace Zorv::File {
namespace {

std::string ToGlobPattern(std::string_view pattern, IteratorFlags flags) {
    const std::size_t literalLength =
        flags & kIterateLiteralDirectory ? pattern.find_last_of(kPathSeparators) + 1 : 0;
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (i < literalLength && std_strchr("*?[", pattern[i]))
            text += '\\';
        text += IsPathSeparator(pattern[i]) ? '/' : pattern[i];
    }
    return text;
}

class FileIteratorMacOSX final : public FileIteratorBase {
public:
    FileIteratorMacOSX(const std::string& pattern, IteratorFlags flags) : mFlags(flags) {
        // When nothing matches, gl_pathc is 0, so the listing is empty from the start.
        glob(pattern.c_str(), GLOB_NOSORT, nullptr, &mMatches);
        SkipToWantedEntry();
    }
    ~FileIteratorMacOSX() override { globfree(&mMatches); }
    // A copy would free the same matches a second time.
    FileIteratorMacOSX(const FileIteratorMacOSX&) = delete;
    FileIteratorMacOSX& operator=(const FileIteratorMacOSX&) = delete;

    bool HasFile() const override { return mIndex < mMatches.gl_pathc; }

    void Advance() override {
        if (HasFile())
            ++mIndex;
        SkipToWantedEntry();
    }

    const char* GetCurrentFileName() const override { return mName; }
    bool IsCurrentFileDirectory() const override { return S_ISDIR(mMode); }
    // An entry without a status has mode 0 and counts as neither a directory nor read-only.
    bool IsReadOnly() const override { return mMode != 0 && !(mMode & S_IWUSR); }

private:
    void SkipToWantedEntry() {
        for (; HasFile(); ++mIndex) {
            const char* path = mMatches.gl_pathv[mIndex];
            struct stat status {};
            // stat follows links, so a link to a directory counts as a directory.
            mMode = std_stat(path, &status) == 0 ? status.st_mode : 0;
            // Without a slash, npos + 1 is 0 and the whole path is the name. The pointer leads
            // into mMatches, which lives as long as the iterator.
            mName = path + (std::string_view(path).rfind('/') + 1);
            if (!std_strchr(path, '\\') && (IsCurrentFileDirectory() || !(mFlags & kIterateDirectoriesOnly)))
                return;
        }
    }

    const IteratorFlags mFlags;
    glob_t mMatches{};
    std::size_t mIndex = 0;
    const char* mName = "";
    mode_t mMode = 0; ///< 0 for a link that leads nowhere.
};

} // namespace

FileIteratorBase* CreateLooseFileIterator(const char* pattern, IteratorFlags flags) {
    return new FileIteratorMacOSX(ToGlobPattern(OrEmpty(pattern), flags), flags);
}

} // namespace Zorv::File
