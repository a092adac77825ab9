/*
 * Binds the abstract transport to its libcurl classes, so that callers need not name those. The
 * one-shot path makes a factory, takes a sender from it and then runs init, setRequest and send in
 * that order, giving up when init fails.
 */
#include "mivo/Http/HttpSender.h"

#include "mivo/Http/CurlSender.h"

#include <memory>

namespace mivo::detail {

HttpRequest::HttpRequest(const std::string& url) : url(url) {}

void HttpRequest::set_post_data(const char* data, unsigned long size) {
    postData = data;
    postSize = size;
}

void HttpRequest::set_ignore_ssl_errors() {
    ignoreSslErrors = true;
}

HTTPSender::~HTTPSender() = default;

HTTPSenderFactory::~HTTPSenderFactory() = default;

boost::shared_ptr<HTTPSender> CreateHTTPSender() {
    return boost::shared_ptr<HTTPSender>(new CURLSender);
}

HTTPSenderFactory* CreateHTTPFactory() {
    return new CURLFactory;
}

bool http_send(const HttpRequest& request) {
    const std::unique_ptr<HTTPSenderFactory> factory(CreateHTTPFactory());
    // The sender lives only for this call, and send returns before the borrowed body can go away.
    const std::unique_ptr<HTTPSender> sender(factory->create());
    if (!sender->init())
        return false;
    sender->setRequest(request);
    return sender->send();
}

bool http_init() {
    return curl_init();
}

void http_cleanup() {
    curl_cleanup();
}

} // namespace mivo::detail
