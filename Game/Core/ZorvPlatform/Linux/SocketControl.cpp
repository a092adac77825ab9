#include "ZorvPlatform/SocketControl.h"

#include "ZorvPlatform/Descriptor.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace Zorv::Platform {

void InterruptListener(int socket) {
    shutdown(socket, SHUT_RDWR);
}

void WaitUntilSent(int socket, const Deadline& deadline) {
    // With this mark, the socket counts as writable only while nothing is unsent.
    const int mark = 1;
    pollfd entry{socket, POLLOUT, 0};
    if (setsockopt(socket, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &mark, sizeof mark) == 0)
        Poll({&entry, 1}, deadline);
}

} // namespace Zorv::Platform
