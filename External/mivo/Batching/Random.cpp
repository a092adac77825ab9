#include "mivo/Batching/Random.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_01.hpp>

#include <ctime>
#include <mutex>

namespace mivo::detail {

double random_real(double low, double high) {
    static std::mutex mutex;
    static boost::random::mt19937 source(static_cast<std::uint32_t>(std::time(nullptr)));

    const std::scoped_lock lock(mutex);
    return low + (high - low) * boost::random::uniform_01<double>()(source);
}

} // namespace mivo::detail
