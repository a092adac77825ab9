#pragma once

#include "Vantor/Vantor.h"
#include "ZorvStandard/Types.h"

/// What goes in front of every payload on the wire.
struct VantorMessageHeader {
    static constexpr int32 kSize = 16;
    static constexpr int32 kVersion = 1;

    int32 headerSize = kSize;
    int32 version = kVersion;
    int32 messageType = VANTORMESSAGETYPE_REPLY;
    int32 payloadLength = 0; ///< The payload is text without a terminator.
};
static_assert(sizeof(VantorMessageHeader) == VantorMessageHeader::kSize);

/// `payload` is terminated and valid during the call, or null for a message without one. The result is
/// ignored.
using MessageArrivedCallback = int (*)(void* userData, int messageType, const char* payload);

struct VantorMessageHandler {
    void* userData = nullptr;
    MessageArrivedCallback callback = nullptr;
};
