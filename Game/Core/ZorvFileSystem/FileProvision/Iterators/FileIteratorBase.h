#pragma once

namespace Zorv::File {

using IteratorFlags = unsigned;

/// The two lowest bits choose the order of a recursive walk. Any value but kIterateDepthFirst means
/// breadth-first.
inline constexpr IteratorFlags kIterateOrderMask = 3;
inline constexpr IteratorFlags kIterateBreadthFirst = 0;
inline constexpr IteratorFlags kIterateDepthFirst = 2;
inline constexpr IteratorFlags kIterateDirectoriesOnly = 4;
inline constexpr IteratorFlags kIterateLooseFilesOnly = 8;
/// Only the last element of the pattern holds wildcards. The recursive walks always ask for this.
inline constexpr IteratorFlags kIterateLiteralDirectory = 16;

/// A listing that starts on its first entry and only moves forward. It belongs to one thread. Everything but
/// HasFile needs a current entry, and a text is valid until the next Advance.
class FileIteratorBase {
public:
    virtual bool HasFile() const = 0;
    virtual void Advance() = 0;

    /// Without its directory.
    virtual const char* GetCurrentFileName() const = 0;
    virtual bool IsCurrentFileDirectory() const = 0;
    virtual bool IsReadOnly() const = 0;

    virtual ~FileIteratorBase() = default;
};

} // namespace Zorv::File
