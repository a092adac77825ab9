#include "ZorvCrypto/OpenSSLLibrary.h"

#include "Support/Certificates.h"
#include "Support/Files.h"

#include <gmock/gmock.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace Zorv {
namespace {

using namespace Testing;
using ContextPtr = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;

ContextPtr NewContext() {
    return {SSL_CTX_new(TLS_client_method()), SSL_CTX_free};
}

bool Trusts(const ContextPtr& context, const CertificatePtr& certificate) {
    const std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> check(X509_STORE_CTX_new(),
                                                                                X509_STORE_CTX_free);
    X509_STORE_CTX_init(check.get(), SSL_CTX_get_cert_store(context.get()), certificate.get(), nullptr);
    return X509_verify_cert(check.get()) == 1;
}

int TakeErrors() {
    int count = 0;
    while (ERR_get_error() != 0)
        ++count;
    return count;
}

TEST(OpenSSLLibrary, OpenSSLAllocatesThroughTheHooks) {
    EXPECT_THAT(RunCommand(ShellWord(BuiltFile("bin/OpenSSLHost"))),
                testing::MatchesRegex("context: [0-9]{3,} [0-9]+ [0-9]{3,}\nblock: 1 1 1\n"));
}

TEST(OpenSSLLibrary, InstancesComeAndGoAndOpenSSLStaysUsable) {
    const ContextPtr madeBeforeSetUp = NewContext();
    EXPECT_FALSE(OpenSSLLibrary::HasInstance());
    OpenSSLLibrary::DestroyInstance();

    const std::unique_ptr<OpenSSLLibrary> earlier(OpenSSLLibrary::CreateInstance());
    OpenSSLLibrary* library = OpenSSLLibrary::CreateInstance();
    EXPECT_NE(library, earlier.get());
    EXPECT_EQ(OpenSSLLibrary::GetInstance(), library);
    EXPECT_FALSE(library->IsInitialized());

    library->Initialize();
    library->Initialize();
    EXPECT_TRUE(library->IsInitialized());
    library->Shutdown();
    EXPECT_FALSE(library->IsInitialized());
    library->Initialize();
    OpenSSLLibrary::DestroyInstance();
    EXPECT_FALSE(OpenSSLLibrary::HasInstance());
    EXPECT_TRUE(NewContext());
}

TEST(OpenSSLLibrary, LockingCallbackWorksTheNumberedMutex) {
    const auto lockedNumbers = [] {
        std::vector<int> numbers;
        for (int number = 0; number < OpenSSLLibrary::kLockCount; ++number) {
            if (!std::unique_lock(OpenSSLLibrary::sLockTable[number], std::try_to_lock))
                numbers.push_back(number);
        }
        return numbers;
    };
    OpenSSLLibrary::LockingCallback(CRYPTO_LOCK, 0, nullptr, 0);
    OpenSSLLibrary::LockingCallback(CRYPTO_LOCK | CRYPTO_READ, 63, nullptr, 0);
    EXPECT_EQ(lockedNumbers(), (std::vector{0, 63}));
    OpenSSLLibrary::LockingCallback(CRYPTO_UNLOCK, 0, nullptr, 0);
    EXPECT_EQ(lockedNumbers(), std::vector{63});
    OpenSSLLibrary::LockingCallback(CRYPTO_UNLOCK | CRYPTO_READ, 63, nullptr, 0);
    EXPECT_EQ(lockedNumbers(), std::vector<int>{});
}

TEST(OpenSSLLibrary, ALoadedRootIsTrustedOnceAdded) {
    CertificateAuthority authority;
    const CertificatePtr server = CertificateAuthority::Load(authority.Issue() + ".pem");
    const std::string der = ReadFile("authority.der");
    for (X509* loaded : {OpenSSLLibrary::LoadCertificatePEM(ReadFile("authority.pem").c_str()),
                         OpenSSLLibrary::LoadCertificateDER(
                             reinterpret_cast<const unsigned char*>(der.data()), std::ssize(der))}) {
        const ContextPtr context = NewContext();
        EXPECT_FALSE(Trusts(context, server));
        EXPECT_TRUE(OpenSSLLibrary::AddCertificate(context.get(), loaded));
        X509_free(loaded);
        EXPECT_TRUE(Trusts(context, server));
    }
}

TEST(OpenSSLLibrary, AFailureTakesOneErrorOffTheQueue) {
    const unsigned char truncated[] = {0x30, 0x82, 0x03, 0xC5, 0x30};
    const unsigned char* cursor = truncated;
    d2i_X509(nullptr, &cursor, sizeof truncated);
    const int raised = TakeErrors();
    EXPECT_EQ(OpenSSLLibrary::LoadCertificateDER(truncated, sizeof truncated), nullptr);
    EXPECT_EQ(TakeErrors(), raised - 1);

    for (const char* text : {"", "no certificate", static_cast<const char*>(nullptr)})
        EXPECT_EQ(OpenSSLLibrary::LoadCertificatePEM(text), nullptr);
    const ContextPtr context = NewContext();
    EXPECT_FALSE(OpenSSLLibrary::AddCertificate(context.get(), nullptr));
    EXPECT_EQ(TakeErrors(), 0);

    SSL_CTX_set_cert_store(context.get(), nullptr);
    EXPECT_FALSE(OpenSSLLibrary::AddCertificate(context.get(), CertificateAuthority().Root()));
}

} // namespace
} // namespace Zorv
