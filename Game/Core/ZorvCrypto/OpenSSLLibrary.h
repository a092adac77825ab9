#pragma once

#include "ZorvStandard/SystemHooks/SyncObjects/Mutex.h"

#include <openssl/types.h>

namespace Zorv {

/// The process-wide set-up of OpenSSL, and the loading of certificates. Set-up and clean-up belong to a
/// time when no other thread uses OpenSSL.
class OpenSSLLibrary {
public:
    static constexpr int kLockCount = 64;

    OpenSSLLibrary() = default;
    ~OpenSSLLibrary();
    OpenSSLLibrary(const OpenSSLLibrary&) = delete;
    OpenSSLLibrary& operator=(const OpenSSLLibrary&) = delete;

    /// Null when there is none.
    static OpenSSLLibrary* GetInstance();
    static bool HasInstance();
    /// The new instance is not initialized yet. An earlier one is let go of, not deleted.
    static OpenSSLLibrary* CreateInstance();
    /// Shuts the instance down and deletes it, if there is one.
    static void DestroyInstance();

    /// StaticInitialize, after a Shutdown if this instance was initialized.
    void Initialize();
    /// Cleanup, if this instance is initialized.
    void Shutdown();
    bool IsInitialized() const { return mInitialized; }

    /// Loads the algorithms and error texts, and has OpenSSL allocate through the memory hooks.
    ///
    /// OpenSSL takes an allocator only before its first allocation and otherwise stays with the system's.
    /// It frees its last blocks at process exit, so the hooks must stay in place until then.
    static void StaticInitialize();
    /// OpenSSL stays usable afterwards.
    static void Cleanup();

    /// For an OpenSSL that leaves locking to its user, which version 3 does not. Locks that mutex of
    /// sLockTable when `mode` has the bit CRYPTO_LOCK, and otherwise unlocks it.
    static void LockingCallback(int mode, int lockNumber, const char* file, int line);

    // These need no instance. A failure gives false or null, and takes the first error off the thread's
    // OpenSSL error queue.

    /// Makes the context trust the certificate. It takes a reference of its own.
    static bool AddCertificate(SSL_CTX* context, X509* certificate);
    /// The first certificate of the text. The caller frees it with X509_free.
    static X509* LoadCertificatePEM(const char* text);
    static X509* LoadCertificateDER(const unsigned char* bytes, long length);

    /// Not recursive. They live from the loading of the library to the exit of the process.
    static Mutex sLockTable[kLockCount];

private:
    bool mInitialized = false;
};

} // namespace Zorv
