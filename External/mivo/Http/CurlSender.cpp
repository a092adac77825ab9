#include "mivo/Http/CurlSender.h"

#include "mivo/LogFormat.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>

#include <unistd.h>

namespace mivo::detail {
namespace {

constexpr long kTimeoutSeconds = 5;
constexpr long kDnsCacheSeconds = 60;
constexpr long kFirstFailureStatus = 400;

bool Check(CURLcode result, const char* format) {
    if (result != CURLE_OK)
        logError(format, curl_easy_strerror(result));
    return result == CURLE_OK;
}

int IsCancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load();
}

} // namespace

CURLSender::CURLSender() : mHandle(nullptr, curl_easy_cleanup) {}

CURLSender::~CURLSender() = default;

bool CURLSender::init() {
    mHandle.reset(curl_easy_init());
    if (!mHandle)
        logError("curl_easy_init");
    return mHandle != nullptr;
}

void CURLSender::setSSLCerts(const std::vector<X509*>& certificates) {
    mCertificates = certificates;
}

void CURLSender::setRequest(const HttpRequest& request) {
    const auto set = [this](CURLoption option, auto value) {
        Check(curl_easy_setopt(mHandle.get(), option, value), "curl_easy_setopt: %1%");
    };

    // The one call here that does not refuse a null handle by itself.
    if (mHandle)
        curl_easy_reset(mHandle.get());
    mBody = {request.postData, request.postSize};

    set(CURLOPT_TIMEOUT, kTimeoutSeconds);
    set(CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    set(CURLOPT_WRITEFUNCTION, write_callback);
    set(CURLOPT_HEADER, 1L);
    set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_0});
    set(CURLOPT_DNS_CACHE_TIMEOUT, kDnsCacheSeconds);
    set(CURLOPT_URL, request.url.c_str());
    if (request.postSize != 0) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_READFUNCTION, read_callback);
        set(CURLOPT_READDATA, &mUpload);
        set(CURLOPT_POSTFIELDSIZE, static_cast<long>(request.postSize));
    } else {
        set(CURLOPT_FOLLOWLOCATION, 1L);
    }
    if (request.ignoreSslErrors) {
        set(CURLOPT_SSL_VERIFYPEER, 0L);
        set(CURLOPT_SSL_VERIFYHOST, 0L);
    }
    set(CURLOPT_SSL_CTX_FUNCTION, sslContextCallback);
    set(CURLOPT_SSL_CTX_DATA, this);

    set(CURLOPT_NOSIGNAL, 1L);
    // Otherwise a transfer that has run out of time still waits for its name look-up to end.
    set(CURLOPT_QUICK_EXIT, 1L);
    if (request.cancelled) {
        set(CURLOPT_XFERINFOFUNCTION, IsCancelled);
        set(CURLOPT_XFERINFODATA, request.cancelled);
        set(CURLOPT_NOPROGRESS, 0L);
    }
}

bool CURLSender::send() {
    mSendingProcess = getpid();
    mUpload = mBody;
    return perform(mHandle.get());
}

int CURLSender::sslContextCallback(void*, void* sslContext, void* data) {
    auto& sender = *static_cast<CURLSender*>(data);
    // A host may fork from one of the warnings here and return in the child, which shares the parent's
    // connection: there, the handshake must not begin.
    const auto outcome = [&] {
        return getpid() == sender.mSendingProcess ? CURLE_OK : CURLE_ABORTED_BY_CALLBACK;
    };
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (!store) {
        logError("Unable to get certificate store for SSL context");
        return outcome();
    }
    for (X509* certificate : sender.mCertificates) {
        if (!X509_STORE_add_cert(store, certificate))
            logWarning("Unable to add certificate to SSL context");
    }
    return outcome();
}

CURLFactory::CURLFactory() {
    // Left to itself, libcurl sets itself up in the first curl_easy_init, that is on a sender thread, and
    // holds its process-wide lock all through. A child forked meanwhile finds that lock taken for ever. The
    // set-up is never undone: a host's own curl_cleanup only takes back its own curl_init.
    static const bool kSetUp [[maybe_unused]] = curl_init();
}

HTTPSender* CURLFactory::create() {
    return new CURLSender;
}

unsigned long read_callback(void* buffer, unsigned long size, unsigned long count, void* data) {
    auto& upload = *static_cast<UploadCursor*>(data);
    const unsigned long copied = std::min(size * count, upload.readRemaining);
    std::copy_n(upload.readCursor, copied, static_cast<char*>(buffer));
    upload.readCursor += copied;
    upload.readRemaining -= copied;
    return copied;
}

unsigned long write_callback(char*, unsigned long size, unsigned long count, void*) {
    return size * count;
}

bool perform(void* curl) {
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    if (result == CURLE_OK)
        result = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= kFirstFailureStatus)
        result = CURLE_HTTP_RETURNED_ERROR;
    return Check(result, "curl_easy_perform failed: %1%");
}

bool curl_init() {
    return Check(curl_global_init(CURL_GLOBAL_ALL), "curl_global_init: %1%");
}

void curl_cleanup() {
    curl_global_cleanup();
}

} // namespace mivo::detail
