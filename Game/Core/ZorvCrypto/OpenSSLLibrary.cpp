#include "ZorvCrypto/OpenSSLLibrary.h"

#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/MemoryFunctions.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <utility>

namespace Zorv {
namespace {

constinit OpenSSLLibrary* gInstance = nullptr;

// OpenSSL's allocator, which gives null for size 0 and is told the place of each call.

void* Allocate(std::size_t size, const char*, int) {
    return size != 0 && std::in_range<uint_size>(size) ? std_malloc(static_cast<uint_size>(size)) : nullptr;
}

void Free(void* block, const char*, int) {
    std_free(block);
}

void* Reallocate(void* block, std::size_t size, const char* file, int line) {
    if (!block)
        return Allocate(size, file, line);
    if (size == 0) {
        std_free(block);
        return nullptr;
    }
    return std::in_range<uint_size>(size) ? std_realloc(block, static_cast<uint_size>(size)) : nullptr;
}

template <typename Result>
Result DropErrorUnless(Result result) {
    if (!result)
        ERR_get_error();
    return result;
}

} // namespace

Mutex OpenSSLLibrary::sLockTable[kLockCount];

OpenSSLLibrary::~OpenSSLLibrary() {
    Shutdown();
}

OpenSSLLibrary* OpenSSLLibrary::GetInstance() {
    return gInstance;
}

bool OpenSSLLibrary::HasInstance() {
    return gInstance != nullptr;
}

OpenSSLLibrary* OpenSSLLibrary::CreateInstance() {
    return gInstance = new OpenSSLLibrary;
}

void OpenSSLLibrary::DestroyInstance() {
    delete std::exchange(gInstance, nullptr);
}

void OpenSSLLibrary::Initialize() {
    Shutdown();
    mInitialized = true;
    StaticInitialize();
}

void OpenSSLLibrary::Shutdown() {
    if (std::exchange(mInitialized, false))
        Cleanup();
}

void OpenSSLLibrary::StaticInitialize() {
    CRYPTO_set_mem_functions(Allocate, Reallocate, Free);
    // An OpenSSL that locks for itself defines this call away.
    CRYPTO_set_locking_callback(LockingCallback);
    SSL_load_error_strings();
    SSL_library_init();
    OPENSSL_add_all_algorithms_noconf();
}

void OpenSSLLibrary::Cleanup() {
    // Not OPENSSL_cleanup, after which nothing in the process could use OpenSSL again.
    EVP_cleanup();
    ERR_free_strings();
}

void OpenSSLLibrary::LockingCallback(int mode, int lockNumber, const char*, int) {
    ZORV_ASSERT(lockNumber >= 0 && lockNumber < kLockCount);
    if (mode & CRYPTO_LOCK)
        sLockTable[lockNumber].Lock();
    else
        sLockTable[lockNumber].Unlock();
}

bool OpenSSLLibrary::AddCertificate(SSL_CTX* context, X509* certificate) {
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    return store && DropErrorUnless(X509_STORE_add_cert(store, certificate));
}

X509* OpenSSLLibrary::LoadCertificatePEM(const char* text) {
    const std::unique_ptr<BIO, decltype(&BIO_free)> input(BIO_new_mem_buf(text, -1), BIO_free);
    return DropErrorUnless(input ? PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr) : nullptr);
}

X509* OpenSSLLibrary::LoadCertificateDER(const unsigned char* bytes, long length) {
    return DropErrorUnless(d2i_X509(nullptr, &bytes, length));
}

} // namespace Zorv
