#include "mivo/Batching/Random.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_01.hpp>

#include <ctime>
#include <mutex>
#include <optional>

#include <pthread.h>

namespace mivo::detail {
namespace {

constinit std::mutex gMutex;
constinit std::optional<boost::random::mt19937> gSource; ///< Seeded at the first draw. Guarded by gMutex.

/// A child forked while a sender drew a number would find the mutex taken for ever.
const struct ForkHandlers {
    ForkHandlers() {
        const auto unlock = [] { gMutex.unlock(); };
        pthread_atfork([] { gMutex.lock(); }, unlock, unlock);
    }
} gForkHandlers;

} // namespace

double random_real(double low, double high) {
    const std::scoped_lock lock(gMutex);
    if (!gSource)
        gSource.emplace(static_cast<std::uint32_t>(std::time(nullptr)));
    return low + (high - low) * boost::random::uniform_01<double>()(*gSource);
}

} // namespace mivo::detail
