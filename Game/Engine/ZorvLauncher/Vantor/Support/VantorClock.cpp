#include "Vantor/Support/VantorClock.h"

#include "ZorvStandard/DesignPatterns/Immortal.h"
#include "ZorvStandard/SystemHooks/TimeFunctions.h"

#include <atomic>

namespace {

constinit std::atomic<VantorClock*> gReplacement = nullptr;

} // namespace

TimeMS VantorClock::Now() {
    return Zorv::GetSystemTimeMS();
}

VantorClock& VantorClock::Get() {
    static Zorv::Immortal<VantorClock> real;
    VantorClock* replacement = gReplacement;
    return replacement ? *replacement : *real;
}

void VantorClock::Set(VantorClock* clock) {
    gReplacement = clock;
}

int Vantor_GetTimeSeconds(uint32* out) {
    *out = Vantor_GetTimeSeconds();
    return 1;
}

uint32 Vantor_GetTimeSeconds() {
    return static_cast<uint32>(VantorClock::Get().Now() / 1000);
}

int32 Vantor_SecondsSince(uint32 moment) {
    return static_cast<int32>(Vantor_GetTimeSeconds() - moment);
}
