#include "Vantor/Transport/VantorSocket.h"

#include "Vantor/Support/VantorLog.h"
#include "ZorvPlatform/Descriptor.h"
#include "ZorvPlatform/Threads.h"

#include <utility>

namespace {

struct OwnedSocket : Zorv::Socket {
    OwnedSocket(Zorv::Platform::UniqueDescriptor& descriptor, const char* tag, const char* warning)
        : Socket(descriptor.Release()), tag(tag), warning(warning) {}

    ~OwnedSocket() {
        const Zorv::Platform::CancellationGuard noCancellation;
        if (!Close())
            Vantor_FailSystemCall(tag, kVantorWarning, warning);
    }

    const char* tag;
    const char* warning;
};

} // namespace

VantorSocket VantorSocket_Adopt(Zorv::Socket socket, const char* closeTag, const char* closeWarning) {
    // Closes the socket if the allocation fails.
    Zorv::Platform::UniqueDescriptor descriptor(socket.GetDescriptor());
    return descriptor ? std::make_shared<OwnedSocket>(descriptor, closeTag, closeWarning) : nullptr;
}

std::optional<uint16> VantorSocket_ToPort(int port) {
    return std::in_range<uint16>(port) ? std::optional(static_cast<uint16>(port)) : std::nullopt;
}
