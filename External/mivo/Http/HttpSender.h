#pragma once

#include "mivo/Export.h"

#include <boost/shared_ptr.hpp>
#include <openssl/types.h>

#include <atomic>
#include <string>
#include <vector>

// The transport. A failure is logged and gives false; none throws.

namespace mivo::detail {

/// A POST, or a GET that follows redirects when there is no body.
struct MIVO_EXPORT HttpRequest {
    explicit HttpRequest(const std::string& url);

    /// Borrows the bytes, which must live until the last `send` of this request has returned.
    void set_post_data(const char* data, unsigned long size);
    /// Turns off the checks of the server's certificate and name.
    void set_ignore_ssl_errors();

    std::string url;
    const char* postData = nullptr;
    unsigned long postSize = 0;
    bool ignoreSslErrors = false;
    /// Optional, and borrowed like the body. Another thread may set the flag to make the send fail within
    /// about a second.
    const std::atomic<bool>* cancelled = nullptr;
};

/// Sends any number of requests, for one thread at a time. Call `init` first.
class MIVO_EXPORT HTTPSender {
public:
    virtual ~HTTPSender();

    virtual bool init() = 0;
    /// Borrows certificates to trust beside the system's, in place of those given before.
    virtual void setSSLCerts(const std::vector<X509*>& certificates) = 0;
    /// Nothing of an earlier request survives.
    virtual void setRequest(const HttpRequest& request) = 0;
    /// Sends the whole request, also when it was sent before. True when the exchange is complete within five
    /// seconds and its status is below 400. The answer itself is discarded.
    virtual bool send() = 0;
};

class MIVO_EXPORT HTTPSenderFactory {
public:
    virtual ~HTTPSenderFactory();

    /// The caller owns the sender and calls its `init`.
    virtual HTTPSender* create() = 0;
};

/// A CURLSender that awaits its `init`.
MIVO_EXPORT boost::shared_ptr<HTTPSender> CreateHTTPSender();
/// A CURLFactory, owned by the caller.
MIVO_EXPORT HTTPSenderFactory* CreateHTTPFactory();

/// One request on a sender of its own, which trusts the system's certificates only.
MIVO_EXPORT bool http_send(const HttpRequest& request);

/// The transport's process-wide set-up and clean-up, for a time when no transfer runs. Both are optional.
MIVO_EXPORT bool http_init();
MIVO_EXPORT void http_cleanup();

} // namespace mivo::detail
