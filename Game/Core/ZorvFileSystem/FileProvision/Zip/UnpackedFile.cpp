/*
 * Serves a byte vector through the file interface, with one position that reads and seeks share.
 * That position stays between 0 and the size, which Read and Gets rely on when they index the
 * data. A NUL is stored after the content but not counted in the size, so text from GetData is
 * terminated.
 */
#include "ZorvFileSystem/FileProvision/Zip/UnpackedFile.h"

#include <algorithm>
#include <string>

namespace Zorv::File {
namespace {

class UnpackedFile final : public IFile {
public:
    UnpackedFile(const char* name, std::vector<uint8> content) : mName(name), mData(std::move(content)) {
        // This also keeps the vector from being empty, so the subtraction in GetSize cannot wrap.
        mData.push_back(0);
    }

    const char* GetName() const override { return mName.c_str(); }
    uint32 GetSize() const override { return static_cast<uint32>(mData.size() - 1); }
    bool IsOpen() const override { return GetSize() > 0; }
    const char* GetData() override {
        return IsOpen() ? reinterpret_cast<const char*>(mData.data()) : nullptr;
    }
    int32 Tell() override { return static_cast<int32>(mPosition); }
    int Eof() override { return mPosition >= GetSize(); }

    int Seek(int offset, int whence) override {
        const int64 base = whence == SEEK_CUR ? mPosition : whence == SEEK_END ? GetSize() : 0;
        // With 10 bytes, SEEK_END and 5 give 15, held to 10; SEEK_CUR and -8 from position 3 give
        // -5, held to 0. The signed 64-bit sum keeps the negative case from wrapping.
        mPosition = static_cast<uint32>(std::clamp<int64>(base + offset, 0, GetSize()));
        return 0;
    }

    char* Gets(char* buffer, int size) override {
        if (Eof() || size <= 0)
            return nullptr;
        int length = 0;
        // One byte is kept for the NUL, so with a size of 4 "abcd" comes as "abc" and then "d". A
        // dropped carriage return takes no room but still moves the position.
        while (length < size - 1 && !Eof()) {
            const auto c = static_cast<char>(mData[mPosition++]);
            if (c != '\r' && c != '\0')
                buffer[length++] = c;
            if (c == '\n' || c == '\0')
                break;
        }
        buffer[length] = '\0';
        return buffer;
    }

    uint_size Read(void* buffer, uint_size size, uint_size count) override {
        const auto bytes = static_cast<uint32>(std::min<uint64>(uint64{size} * count, GetSize() - mPosition));
        // This also returns before the division below when `size` is 0.
        if (bytes == 0)
            return 0;
        std::copy_n(&mData[mPosition], bytes, static_cast<uint8*>(buffer));
        mPosition += bytes;
        // Only whole elements count, though a partial one is copied and passed over: for 3
        // elements of 4 bytes with 10 bytes left, 10 are copied and 2 is returned.
        return bytes / size;
    }

    uint_size Write(const void*, uint_size, uint_size) override { return 0; }

private:
    const std::string mName;
    std::vector<uint8> mData; ///< The content and a NUL.
    uint32 mPosition = 0;
};

} // namespace

IFile* CreateUnpackedFile(const char* name, std::vector<uint8> content) {
    return new UnpackedFile(name, std::move(content));
}

} // namespace Zorv::File
