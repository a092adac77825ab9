#pragma once

#include "Support/Files.h"
#include "Support/Processes.h"
#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvFileSystem/FileOperations/SparseFileProvider.h"

#include <gmock/gmock.h>

#include <optional>
#include <random>

namespace Zorv::Testing {

using Names = std::vector<std::string>;

/// Makes these the registered providers while it lives.
class ProviderScope {
public:
    ProviderScope(std::initializer_list<File::IFileProvider*> providers) {
        File::EnsureFileProvidersRegistered();
        mSaved = File::GetFileProviderTable();
        File::ClearFileProviders(File::GetFileProviderTable());
        for (File::IFileProvider* provider : providers)
            File::RegisterFileProvider(provider);
    }
    ~ProviderScope() { File::GetFileProviderTable() = mSaved; }

private:
    File::FileProviderTable mSaved;
};

inline File::IFileProvider* Disk() {
    return File::SparseFileProvider::GetInstance();
}

/// Closes the file and returns what it held; empty for null.
inline std::optional<std::string> ContentOf(File::IFile* opened) {
    const std::unique_ptr<File::IFile> file(opened);
    return file ? std::optional(std::string(file->GetData(), file->GetSize())) : std::nullopt;
}

/// Bytes below `range`, always the same for one size. With the default they do not compress.
inline std::string RandomBytes(std::size_t size, unsigned range = 256) {
    std::minstd_rand random(size + 1);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>((random() >> 8) % range);
    return bytes;
}

/// The bytes with the number written over those at `offset`.
template <typename Number>
std::string Patched(std::string bytes, std::size_t offset, Number value) {
    return bytes.replace(offset, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
}

/// The remaining entries, each directory with a "/" after it.
template <typename Iterator>
Names Drain(Iterator& files, const char* (Iterator::*text)() const = &Iterator::GetCurrentFileName) {
    Names names;
    for (; files.HasFile(); files.Advance())
        names.push_back((files.*text)() + std::string(files.IsCurrentFileDirectory() ? "/" : ""));
    return names;
}

} // namespace Zorv::Testing
