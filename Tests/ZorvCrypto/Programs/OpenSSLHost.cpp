// Sets OpenSSL up before its first allocation, as a host does, and prints what the memory hooks saw.

#include "ZorvCrypto/OpenSSLLibrary.h"
#include "ZorvStandard/SystemHooks/MemoryFunctions.h"

#include <openssl/ssl.h>

#include <cstdio>

using namespace Zorv;

namespace {

long gAllocations = 0;
long gReallocations = 0;
long gReleases = 0;

void Report(const char* step) {
    std::printf("%s: %ld %ld %ld\n", step, gAllocations, gReallocations, gReleases);
    gAllocations = gReallocations = gReleases = 0;
}

} // namespace

int main() {
    OpenSSLLibrary* library = OpenSSLLibrary::CreateInstance();
    SetMemoryHooks(
        [](uint_size size, void*) { return ++gAllocations, SystemMalloc(size); },
        [](void* block, void*) { ++gReleases, SystemFree(block); },
        [](void* block, uint_size size, void*) { return ++gReallocations, SystemRealloc(block, size); },
        nullptr, nullptr);

    library->Initialize();
    SSL_CTX_free(SSL_CTX_new(TLS_client_method()));
    Report("context");

    void* block = OPENSSL_realloc(OPENSSL_realloc(nullptr, 8), 64);
    const std::size_t tooLarge = (std::size_t{1} << 32) + 8;
    const bool refused = !OPENSSL_malloc(tooLarge) && !OPENSSL_realloc(block, tooLarge) && !OPENSSL_malloc(0);
    const bool freed = !OPENSSL_realloc(block, 0);
    Report("block");

    OpenSSLLibrary::DestroyInstance();
    return refused && freed ? 0 : 1;
}
