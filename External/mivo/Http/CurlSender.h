#pragma once

#include "mivo/Http/HttpSender.h"

#include <memory>

#include <sys/types.h>

namespace mivo::detail {

/// The part of a body that has yet to be uploaded.
struct MIVO_EXPORT UploadCursor {
    const char* readCursor = nullptr;
    unsigned long readRemaining = 0;
};

/// Speaks HTTP/1.0 through one libcurl easy handle. It neither raises signals nor changes their handling.
class MIVO_EXPORT CURLSender : public HTTPSender {
public:
    CURLSender();
    ~CURLSender() override;

    bool init() override;
    void setSSLCerts(const std::vector<X509*>& certificates) override;
    void setRequest(const HttpRequest& request) override;
    bool send() override;

    /// Adds the certificates of the sender `data` to a new TLS context. Trouble is only logged, and the
    /// result is 0: the verification that follows decides. In a child forked from one of those log calls,
    /// the result breaks the transfer off there.
    static int sslContextCallback(void* curl, void* sslContext, void* data);

private:
    std::unique_ptr<void, void (*)(void*)> mHandle;
    UploadCursor mBody; ///< The whole body, from which each send starts.
    UploadCursor mUpload;
    std::vector<X509*> mCertificates;
    pid_t mSendingProcess = 0; ///< The process that the last send began in.
};

/// Sets libcurl up for the process, once, on the thread that makes the first factory: so before any sender
/// that it makes can ask for a handle on another thread.
class MIVO_EXPORT CURLFactory : public HTTPSenderFactory {
public:
    CURLFactory();
    HTTPSender* create() override;
};

/// Fills the buffer from the UploadCursor `data` and returns the bytes copied: 0 at the end of the body.
MIVO_EXPORT unsigned long read_callback(void* buffer, unsigned long size, unsigned long count, void* data);
/// Discards the bytes.
MIVO_EXPORT unsigned long write_callback(char* bytes, unsigned long size, unsigned long count, void* data);

/// Runs the transfer of an easy handle and judges it as HTTPSender::send does.
MIVO_EXPORT bool perform(void* curl);

/// libcurl's process-wide set-up and clean-up.
MIVO_EXPORT bool curl_init();
MIVO_EXPORT void curl_cleanup();

} // namespace mivo::detail
