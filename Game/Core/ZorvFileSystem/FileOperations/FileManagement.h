#pragma once

#include "ZorvFileSystem/FileOperations/IFileProvider.h"

#include <array>
#include <span>
#include <vector>

// Files are found by asking a small table of providers, in order of registration. Nothing here is locked or
// logged: the table is filled, and the first call made, before a second thread uses it. No call may come
// after exit processing has destroyed the providers.

/// Fills the table on the first use of the file API. The library's own registers the loose-file provider;
/// a host that links the static libraries may define this function in its place.
void RegisterRequiredFileProviders();

namespace Zorv {

/// What stands in for the hook above in a build that has none: fails an assertion.
void RegisterRequiredFileProviders();

} // namespace Zorv

namespace Zorv::File {

inline constexpr int kMaxFileProviders = 4;

/// Does not own the providers.
struct FileProviderTable {
    std::span<IFileProvider* const> Registered() const { return std::span(providers).first(count); }

    std::array<IFileProvider*, kMaxFileProviders> providers{};
    int32 count = 0;
};

/// The process's table as it stands, without running the hook.
FileProviderTable& GetFileProviderTable();

/// Does nothing for a provider that is registered already, or when the table is full.
void RegisterFileProvider(IFileProvider* provider);
/// Returns the provider's slot, or kMaxFileProviders when there is none for it.
int RegisterFileProviderIn(FileProviderTable& table, IFileProvider* provider);
void ClearFileProviders(FileProviderTable& table);

/// Runs the hook unless it has returned before or is running. The next six functions begin with this.
void EnsureFileProvidersRegistered();

/// In the order in which they are asked.
std::span<IFileProvider* const> GetFileProviders();

/// The file from the first provider that grants the access which `mode` needs and opens the path, or null.
/// The caller owns it. A missing file grants no access, so only OpenUnchecked creates files.
[[nodiscard]] IFile* Open(const char* path, const char* mode);
/// Open without the access test.
[[nodiscard]] IFile* OpenUnchecked(const char* path, const char* mode);
/// 0 when a provider grants the access, else the last one's answer, or -1 when there is none.
int Access(const char* path, FileAccessFlags flags);
/// Offers the archive to every provider. True when any took it.
bool MountArchive(const char* path);
bool AnyProviderStatusFlag();

// A file's operations in the manner of stdio.

/// Does nothing for null.
inline void Close(IFile* file) {
    delete file;
}
/// Close that returns 0.
inline int CloseFile(IFile* file) {
    Close(file);
    return 0;
}
/// "???" for null.
inline const char* GetName(const IFile* file) {
    return file ? file->GetName() : "???";
}
inline int32 Tell(IFile* file) {
    return file->Tell();
}
inline int Eof(IFile* file) {
    return file->Eof();
}
inline int Seek(IFile* file, int offset, int whence) {
    return file->Seek(offset, whence);
}
inline char* Gets(char* buffer, int size, IFile* file) {
    return file->Gets(buffer, size);
}
inline uint_size ReadFromFile(void* buffer, uint_size size, uint_size count, IFile* file) {
    return file->Read(buffer, size, count);
}
inline uint_size Write(const void* buffer, uint_size size, uint_size count, IFile* file) {
    return file->Write(buffer, size, count);
}
/// The size now, which unlike IFile::GetSize follows writes. The position stays.
int32 GetSize(IFile* file);
/// Replaces `out` with the whole file. False for a short read and, leaving `out` alone, for null.
bool ReadOpenFile(IFile* file, std::vector<char>& out);

} // namespace Zorv::File
