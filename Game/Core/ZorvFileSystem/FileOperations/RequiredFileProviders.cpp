#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvFileSystem/FileOperations/SparseFileProvider.h"

// Alone in its file, so that the linker leaves it in the static library when the host has its own.
void RegisterRequiredFileProviders() {
    Zorv::File::RegisterFileProvider(Zorv::File::SparseFileProvider::GetInstance());
}
