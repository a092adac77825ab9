/*
 * Wraps a C stdio stream in a shared object whose asynchronous calls finish their work before they
 * return. Open gives the stream to a new File, and reads, writes and seeks then share its single
 * position. Both asynchronous transfers pass their byte count to Complete, which builds the result
 * and signals the event.
 */
#include "ZorvFileSystem/FileOperations/StdioFile.h"

namespace Zorv::FileSystem {

bool File::AsyncResult::GetResult(uint32, uint8& isDone, uint32& byteCount) const {
    isDone = done;
    byteCount = count;
    return true;
}

std::shared_ptr<File> File::Open(const char* path, unsigned mode) {
    if (!(mode & (kOpenRead | kOpenWrite)))
        return nullptr;
    FilePtr stream(OpenRegularFile(path, mode & kOpenRead ? "rb" : "wb"));
    // The constructor is private, so std::make_shared could not call it.
    return stream ? std::shared_ptr<File>(new File(std::move(stream))) : nullptr;
}

bool File::Seek(int64 offset, int origin) {
    return fseeko(mStream.get(), offset, origin) == 0;
}

bool File::GetPosition(uint64& position) {
    const off_t offset = ftello(mStream.get());
    // ftello returns -1 on failure, which would become a huge value in the unsigned `position`.
    if (offset >= 0)
        position = offset;
    return offset >= 0;
}

bool File::Read(void* buffer, uint32 size, uint32& done) {
    // With elements of one byte the count is in bytes: 10 asked for with 4 left sets `done` to 4
    // and returns false.
    done = std_fread(buffer, 1, size, mStream.get());
    return done == size;
}

std::shared_ptr<File::AsyncResult> File::ReadAsync(void* buffer, uint32 size,
                                                   std::shared_ptr<EventMultiWaitable> event) {
    return Complete(std_fread(buffer, 1, size, mStream.get()), std::move(event));
}

std::shared_ptr<File::AsyncResult> File::WriteAsync(const void* buffer, uint32 size, uint64,
                                                    std::shared_ptr<EventMultiWaitable> event) {
    const uint32 count = std_fwrite(buffer, 1, size, mStream.get());
    // Otherwise a full disk would show only at the close, which cannot report it.
    std_fflush(mStream.get());
    return Complete(count, std::move(event));
}

std::shared_ptr<File::AsyncResult> File::Complete(uint32 count, std::shared_ptr<EventMultiWaitable> event) {
    // The error flag decides, not the count: a read that meets the end of the file still gets a
    // result, with fewer bytes.
    if (std_ferror(mStream.get()))
        return nullptr;
    auto result = std::make_shared<AsyncResult>(AsyncResult{std::move(event), 1, count});
    if (result->event)
        result->event->Set();
    return result;
}

bool TruncateFile(const char* path) {
    // Opening for writing does the emptying, and the temporary File is released at the end of this
    // statement.
    return File::Open(path, kOpenWrite) != nullptr;
}

} // namespace Zorv::FileSystem
