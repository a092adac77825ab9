#pragma once

#include "ZorvFileSystem/FileOperations/IFileProvider.h"

#include <algorithm>
#include <map>
#include <string>

namespace Zorv::Testing {

/// A host's own file provider: writable files in memory, by their exact names, read and written in blocks.
class MemoryProvider final : public File::IFileProvider {
public:
    File::IFile* Open(const char* path, const char* mode) override {
        if (!files.contains(path))
            return nullptr;
        if (mode[0] == 'w')
            files[path].clear();
        return new MemoryFile(files[path], capacity, seekFails, readFails);
    }
    int Access(const char* path, File::FileAccessFlags) override { return files.contains(path) ? 0 : -1; }
    File::FileIteratorBase* CreateIterator(const char*, File::IteratorFlags) override { return nullptr; }
    bool MountArchive(const char*) override { return false; }
    bool GetStatusFlag() override { return false; }

    std::map<std::string, std::string> files;
    std::size_t capacity = SIZE_MAX; ///< A write stops when its file has this size.
    /// Every Seek fails, as in a file that reports a failed write only when it flushes its buffer.
    bool seekFails = false;
    bool readFails = false; ///< Every Read fails, as on a disk that has gone bad. (Gets always fails.)

private:
    class MemoryFile final : public File::IFile {
    public:
        MemoryFile(std::string& bytes, std::size_t capacity, bool seekFails, bool readFails)
            : mBytes(bytes), mCapacity(capacity), mSeekFails(seekFails), mReadFails(readFails) {}

        const char* GetName() const override { return ""; }
        uint32 GetSize() const override { return static_cast<uint32>(mBytes.size()); }
        bool IsOpen() const override { return true; }
        const char* GetData() override { return mBytes.c_str(); }
        int32 Tell() override { return 0; }
        int Eof() override { return 0; }
        int Seek(int, int) override { return mSeekFails ? -1 : 0; }
        char* Gets(char*, int) override { return nullptr; }

        uint_size Read(void* buffer, uint_size size, uint_size count) override {
            if (mReadFails)
                return 0;
            return static_cast<uint_size>(mBytes.copy(static_cast<char*>(buffer), size * count) / size);
        }
        uint_size Write(const void* buffer, uint_size size, uint_size count) override {
            const std::size_t taken = std::min<std::size_t>(size * count, mCapacity - mBytes.size());
            mBytes.append(static_cast<const char*>(buffer), taken);
            return size > 0 ? static_cast<uint_size>(taken / size) : 0;
        }

    private:
        std::string& mBytes;
        std::size_t mCapacity;
        bool mSeekFails;
        bool mReadFails;
    };
};

} // namespace Zorv::Testing
