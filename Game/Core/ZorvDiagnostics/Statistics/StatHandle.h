#pragma once

#include "ZorvLogging/StatRegistry.h"

namespace Zorv {

/// Points at a statistic of the process-wide registry, which it registers if need be.
class StatHandle {
public:
    explicit StatHandle(const char* name) : mRecord(StatRegistry::GetInstance()->Register(name, 0)) {}

    StatRecord* Get() const { return mRecord; }

private:
    StatRecord* mRecord;
};

} // namespace Zorv
