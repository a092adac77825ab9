#pragma once

#include "mivo/Export.h"

namespace mivo::detail {

/// A uniform draw from [low, high), for spreading retries. Any thread may call it.
MIVO_EXPORT double random_real(double low, double high);

} // namespace mivo::detail
