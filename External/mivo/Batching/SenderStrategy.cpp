/*
 * Builds connections ready for posting: the factory's sender is initialised, then wrapped with its
 * own copy of the endpoint and a reusable request.
 */
#include "mivo/Batching/SenderStrategy.h"

#include <boost/make_shared.hpp>

namespace mivo::detail {

TolvikSenderStrategy::Sender::Sender(const boost::shared_ptr<HTTPSender>& http,
                                     const TolvikEndpoint& endpoint)
    : http(http), endpoint(endpoint), request(endpoint.url) {
    // Once per connection is enough, since CURLSender keeps the list across requests and applies
    // it in its SSL context callback.
    http->setSSLCerts(endpoint.certificates);
}

TolvikSenderStrategy::TolvikSenderStrategy(const TolvikEndpoint& endpoint)
    : TolvikSenderStrategy(endpoint, boost::shared_ptr<HTTPSenderFactory>(CreateHTTPFactory())) {}

TolvikSenderStrategy::TolvikSenderStrategy(const TolvikEndpoint& endpoint,
                                           const boost::shared_ptr<HTTPSenderFactory>& factory)
    : mEndpoint(endpoint), mFactory(factory) {}

boost::shared_ptr<TolvikSenderStrategy::Sender> TolvikSenderStrategy::createSender() const {
    // Owned from here on, so a sender whose init fails is deleted on the early return.
    const boost::shared_ptr<HTTPSender> http(mFactory->create());
    if (!http || !http->init())
        return {};
    return boost::make_shared<Sender>(http, mEndpoint);
}

} // namespace mivo::detail
