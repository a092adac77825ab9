/*
 * Swaps the process-wide table of file providers for a test's own list and puts the old one back
 * on destruction.
 */
#pragma once

#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvFileSystem/FileOperations/SparseFileProvider.h"

namespace Zorv::Testing {

/// Makes these the registered providers while it lives.
class ProviderScope {
public:
    ProviderScope(std::initializer_list<File::IFileProvider*> providers) {
        File::EnsureFileProvidersRegistered();
        // Copied before the clearing below, which empties the live table.
        mSaved = File::GetFileProviderTable();
        File::ClearFileProviders(File::GetFileProviderTable());
        for (File::IFileProvider* provider : providers)
            File::RegisterFileProvider(provider);
    }
    // Restores the whole table, so nested scopes must end in reverse order.
    ~ProviderScope() { File::GetFileProviderTable() = mSaved; }

private:
    File::FileProviderTable mSaved;
};

inline File::IFileProvider* Disk() {
    return File::SparseFileProvider::GetInstance();
}

} // namespace Zorv::Testing
