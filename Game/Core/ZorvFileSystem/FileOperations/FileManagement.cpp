/*
 * Keeps the process's table of file providers and answers file requests by asking them in slot
 * order. Requests reach the table through GetFileProviders, which runs the registration hook
 * before the first use. Open, OpenUnchecked and Access stop at the first provider that succeeds,
 * while MountArchive goes on to all of them. GetSize and ReadOpenFile work on an open file and do
 * not use the table.
 */
#include "ZorvFileSystem/FileOperations/FileManagement.h"

#include "ZorvStandard/SystemHooks/Assert.h"

#include <algorithm>

namespace Zorv {

void RegisterRequiredFileProviders() {
    ZORV_ASSERT(false,
                "Error!!!... Zorv::RegisterRequiredFileProviders() need to be implemented in application");
}

} // namespace Zorv

namespace Zorv::File {
namespace {

// Constant initialisation makes the table usable from the static constructors of other source
// files.
constinit FileProviderTable gTable;
bool gHookHasRun = false;

// "r+b" asks for both kinds of access, "rb" for reading and "wb" for writing alone.
FileAccessFlags AccessForMode(const char* mode) {
    const bool reads = mode[0] == 'r';
    const bool writes = mode[0] == 'a' || mode[0] == 'w' || (mode[0] != '\0' && mode[1] == '+');
    return (reads ? kAccessRead : 0) | (writes ? kAccessWrite : 0);
}

} // namespace

FileProviderTable& GetFileProviderTable() {
    return gTable;
}

void RegisterFileProvider(IFileProvider* provider) {
    RegisterFileProviderIn(gTable, provider);
}

// Slots fill from the front without gaps, so the first empty one proves that the provider is not
// yet in the table. Registering it again returns its old slot and leaves the count alone. A full
// table returns kMaxFileProviders, which is no valid slot.
int RegisterFileProviderIn(FileProviderTable& table, IFileProvider* provider) {
    for (int slot = 0; slot < kMaxFileProviders; ++slot) {
        if (table.providers[slot] == provider)
            return slot;
        if (!table.providers[slot]) {
            table.providers[slot] = provider;
            ++table.count;
            return slot;
        }
    }
    return kMaxFileProviders;
}

void ClearFileProviders(FileProviderTable& table) {
    table = {};
}

void EnsureFileProvidersRegistered() {
    if (gHookHasRun)
        return;
    // Set before the call, so a hook that itself opens a file does not start the registration
    // again.
    gHookHasRun = true;
    try {
        ::RegisterRequiredFileProviders();
    } catch (...) {
        // Or one failed allocation would leave the process without files for good.
        gHookHasRun = false;
        throw;
    }
}

std::span<IFileProvider* const> GetFileProviders() {
    EnsureFileProvidersRegistered();
    return gTable.Registered();
}

IFile* Open(const char* path, const char* mode) {
    const FileAccessFlags flags = AccessForMode(mode);
    for (IFileProvider* provider : GetFileProviders()) {
        if (provider->Access(path, flags) != 0)
            continue;
        if (IFile* file = provider->Open(path, mode))
            return file;
    }
    return nullptr;
}

IFile* OpenUnchecked(const char* path, const char* mode) {
    for (IFileProvider* provider : GetFileProviders()) {
        if (IFile* file = provider->Open(path, mode))
            return file;
    }
    return nullptr;
}

int Access(const char* path, FileAccessFlags flags) {
    // Stays -1 without providers; if all refuse, the last one's result is returned.
    int result = -1;
    for (IFileProvider* provider : GetFileProviders()) {
        result = provider->Access(path, flags);
        if (result == 0)
            break;
    }
    return result;
}

bool MountArchive(const char* path) {
    bool taken = false;
    // `|=` does not short-circuit, so later providers are offered the archive even after one has
    // taken it.
    for (IFileProvider* provider : GetFileProviders())
        taken |= provider->MountArchive(path);
    return taken;
}

bool AnyProviderStatusFlag() {
    return std::ranges::any_of(GetFileProviders(), &IFileProvider::GetStatusFlag);
}

int32 GetSize(IFile* file) {
    // The position is put back afterwards, so a caller can ask in the middle of reading.
    const int32 position = file->Tell();
    file->Seek(0, SEEK_END);
    const int32 size = file->Tell();
    file->Seek(position, SEEK_SET);
    return size;
}

bool ReadOpenFile(IFile* file, std::vector<char>& out) {
    if (!file)
        return false;
    const uint32 size = file->GetSize();
    out.assign(size, '\0');
    file->Seek(0, SEEK_SET);
    // The whole file is read as a single item, so a short read counts as failure. An empty file
    // succeeds without a read.
    return size == 0 || ReadFromFile(out.data(), size, 1, file) == 1;
}

} // namespace Zorv::File
