/*
 * Writes each input to a temporary file and opens it twice by path, through a provider and through
 * a bare archive. The archive supplies the entry names and their content, and the provider is then
 * asked for those same names. An input that either of them refuses ends there.
 */
#include "ZorvFileSystem/Compression/Inflater.h"
#include "ZorvFileSystem/FileOperations/FilePaths.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"
#include "ZorvStandard/SystemHooks/Assert.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

// The input is an archive. It is mounted, and each entry is listed, opened and read.

namespace Zorv::File {
namespace {

void Exercise(IFile& file) {
    ZORV_ASSERT(file.GetData()[file.GetSize()] == '\0');
    char buffer[64];
    for (int line = 0; line < 16; ++line)
        file.Gets(buffer, sizeof buffer);
    file.Seek(-40, SEEK_END);
    // No more than 40 bytes are left after the seek, so they fit the 64-byte buffer and cannot
    // fill one element of 65536 bytes. The product of the two counts is 2^32, which would wrap to
    // 0 in 32 bits.
    ZORV_ASSERT(file.Read(buffer, 0x10000, 0x10000) == 0 && file.Eof());
}

void List(ZipFileProvider& provider, const std::string& pattern) {
    const std::unique_ptr<FileIteratorBase> files(provider.CreateIterator(pattern.c_str(), 0));
    for (; files->HasFile(); files->Advance())
        ZORV_ASSERT(*files->GetCurrentFileName());
}

void Fuzz(const char* path, std::size_t size) {
    ZipFileProvider provider;
    ZipArchive archive;
    if (!provider.MountArchive(path) || !archive.Open(path))
        return;

    uint32 index = 0;
    for (const ZipEntry& entry : archive.GetEntries()) {
        std::vector<uint8> content;
        archive.ReadEntry(index++, content);
        ZORV_ASSERT(content.size() <= size * Inflater::kMaxExpansion);

        ZORV_ASSERT(provider.Access(entry.name.c_str(), kAccessRead) == 0);
        if (const std::unique_ptr<IFile> file{provider.Open(entry.name.c_str(), "rb")})
            Exercise(*file);

        std::string dir, name, ext;
        SplitPath(entry.name.c_str(), dir, name, ext);
        List(provider, dir + JoinExtension("*", ext));
        List(provider, entry.name);
    }
}

} // namespace
} // namespace Zorv::File

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, std::size_t size) {
    static const auto path =
        std::filesystem::temp_directory_path() / ("ZipFuzzer-" + std::to_string(getpid()) + ".zip");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Fuzz opens it.
    std::ofstream(path).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Zorv::File::Fuzz(path.c_str(), size);
    std::filesystem::remove(path);
    return 0;
}
