#pragma once

#include <vector>

namespace Zorv {

/// A whole text file, cut into lines. It never changes, so any number of threads may read it.
class TextFile {
public:
    /// `lines` point into `text`.
    TextFile(std::vector<char>&& text, std::vector<const char*>&& lines)
        : mText(std::move(text)), mLines(std::move(lines)) {}
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    /// Reads a file from the disk, up to its first NUL and without carriage returns. The caller deletes the
    /// result. Null for what is not a file, cannot be read or is refused by BufferToUTF8. Asserts `filename`.
    static const TextFile* Open(const char* const filename);

    /// Appends `text` and a line feed, creating the file but no directory.
    static bool AppendLine(const char* path, const char* text);

    /// One more line than the file has line feeds. The texts live as long as this object.
    const std::vector<const char*>& GetLines() const { return mLines; }

private:
    std::vector<char> mText;
    std::vector<const char*> mLines;
};

} // namespace Zorv
