#pragma once

#include "ZorvFileSystem/FileOperations/IFile.h"

#include <ios>
#include <memory>
#include <set>
#include <string>

namespace Zorv::File {

/// Reads a provider's file by lines or in blocks, on one thread at a time. Failures are logged, except that
/// of running into the end. Without a file, reading does nothing and leaves the outputs as they were.
/// The end is where the file ended when it was opened, or where it ends now if that comes first: what
/// another process appends meanwhile is not read.
class InputFileStream {
public:
    /// Opens unless `name` is null.
    explicit InputFileStream(const char* name = nullptr, std::ios_base::openmode mode = std::ios_base::in);

    /// Closes the previous file. `mode` must hold `in`.
    void Open(const char* name, std::ios_base::openmode mode = std::ios_base::in);
    void Close() { mFile.reset(); }

    /// Whether anything has failed since the last Open began.
    bool Failed() const { return mFailed; }
    /// Also true without a file.
    bool Eof() const;

    /// Fails unless all `size` bytes come. Does nothing once Eof is true.
    void Read(void* buffer, uint32 size);
    /// A line with its line feed, or as much of it as fits. Does nothing once Eof is true.
    void ReadLine(char* buffer, int size);

    // These take a line of up to 2,047 bytes, or the empty one at the end.

    /// False without a file and after any failure.
    bool ReadLine(std::string& line);
    InputFileStream& operator>>(std::string& line);
    /// The number that the line starts with, or 0.
    void ReadInt(int& value);

private:
    void Fail(const char* message);
    /// The bytes before the end. Not for a stream at its end.
    uint32 Left() const;

    std::unique_ptr<IFile> mFile;
    uint32 mEnd = 0; ///< The file's size at the open.
    bool mFailed = false;
};

/// Adds each line of a UTF-8 file that is not empty, without its line end or the file's byte-order mark.
void ReadUTF8LinesToSet(const char* path, std::set<std::wstring>& out, bool lowerCase);

} // namespace Zorv::File
