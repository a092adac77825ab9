#include "ZorvFileSystem/FileOperations/SparseFileProvider.h"

#include "ZorvFileSystem/FileProvision/Iterators/LooseFileIterator.h"
#include "ZorvStandard/DesignPatterns/Singleton.h"

#include <array>
#include <vector>

namespace Zorv::File {
namespace {

constexpr std::size_t kStreamBufferSize = 64'000;

class SparseFile final : public IFile {
public:
    SparseFile(FilePtr stream, const char* name, uint32 size)
        : mStream(std::move(stream)), mName(name), mSize(size) {
        // The C library ignores the size unless it is given the buffer too.
        std::setvbuf(mStream.get(), mStreamBuffer.data(), _IOFBF, mStreamBuffer.size());
    }

    const char* GetName() const override { return mName.c_str(); }
    uint32 GetSize() const override { return mSize; }
    bool IsOpen() const override { return true; }

    const char* GetData() override {
        if (mContent.empty()) {
            mContent.resize(mSize + 1);
            Read(mContent.data(), 1, mSize);
        }
        return mContent.data();
    }

    int32 Tell() override {
        // Once the C library has seen the position by a seek, Tell asks the system no more. That seek waits
        // for the first Tell, as most files are never asked, and for a stream that is not at its end, whose
        // end-of-file flag a seek would clear.
        if (!mPositionKnown && !std_feof(mStream.get()))
            mPositionKnown = std_fseek(mStream.get(), 0, SEEK_CUR) == 0;
        return static_cast<int32>(std_ftell(mStream.get()));
    }
    int Eof() override { return std_feof(mStream.get()); }
    int Seek(int offset, int whence) override {
        const int result = std_fseek(mStream.get(), offset, whence);
        mPositionKnown = mPositionKnown || result == 0;
        return result;
    }
    char* Gets(char* buffer, int size) override { return std_fgets(buffer, size, mStream.get()); }

    uint_size Read(void* buffer, uint_size size, uint_size count) override {
        return std_fread(buffer, size, count, mStream.get());
    }
    uint_size Write(const void* buffer, uint_size size, uint_size count) override {
        return std_fwrite(buffer, size, count, mStream.get());
    }

private:
    std::array<char, kStreamBufferSize> mStreamBuffer; ///< Before mStream, which uses it until it closes.
    const FilePtr mStream;
    const std::string mName;
    const uint32 mSize;
    std::vector<char> mContent;  ///< Empty until GetData.
    bool mPositionKnown = false; ///< By the C library, after a seek.
};

} // namespace

SparseFileProvider* SparseFileProvider::GetInstance() {
    return Singleton<SparseFileProvider>::Get();
}

IFile* SparseFileProvider::Open(const char* path, const char* mode) {
    struct stat status {};
    FilePtr stream(OpenRegularFile(path, mode, &status));
    if (!stream || status.st_size > INT32_MAX)
        return nullptr;
    return new SparseFile(std::move(stream), path, static_cast<uint32>(status.st_size));
}

int SparseFileProvider::Access(const char* path, FileAccessFlags flags) {
    return std_access(path, flags) ? 0 : -1;
}

FileIteratorBase* SparseFileProvider::CreateIterator(const char* pattern, IteratorFlags flags) {
    return CreateLooseFileIterator(pattern, flags);
}

} // namespace Zorv::File
