#include "ZorvStandard/SystemHooks/DynamicLibrary.h"

#include <utility>

#include <dlfcn.h>

namespace Zorv {

void* DynamicLibrary::Open(const char* path) {
    Close();
    mHandle = dlopen(path, RTLD_LAZY);
    return mHandle;
}

int DynamicLibrary::Close() {
    return mHandle ? dlclose(std::exchange(mHandle, nullptr)) : 0;
}

void* DynamicLibrary::GetSymbol(const char* name) const {
    return mHandle ? dlsym(mHandle, name) : nullptr;
}

} // namespace Zorv
