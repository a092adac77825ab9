#pragma once

#include "mivo/Config.h"
#include "mivo/Http/HttpSender.h"

namespace mivo::detail {

/// Makes the connections over which a cluster posts to one endpoint. Copies share their factory.
class MIVO_EXPORT TolvikSenderStrategy {
public:
    /// One usable connection.
    struct Sender {
        /// Hands the endpoint's certificates to `http`, which has been initialised.
        Sender(const boost::shared_ptr<HTTPSender>& http, const TolvikEndpoint& endpoint);

        boost::shared_ptr<HTTPSender> http;
        TolvikEndpoint endpoint;
        HttpRequest request; ///< For the endpoint's URL. Each batch sets its body.
    };

    /// Posts through libcurl.
    explicit TolvikSenderStrategy(const TolvikEndpoint& endpoint);
    TolvikSenderStrategy(const TolvikEndpoint& endpoint, const boost::shared_ptr<HTTPSenderFactory>& factory);

    /// Empty when the factory gives no sender, or one whose `init` fails.
    boost::shared_ptr<Sender> createSender() const;

private:
    TolvikEndpoint mEndpoint;
    boost::shared_ptr<HTTPSenderFactory> mFactory;
};

} // namespace mivo::detail
