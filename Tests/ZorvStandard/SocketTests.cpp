/*
 * Tests the socket wrapper over real loopback connections within one thread. The fixture connects
 * a client to a listener and accepts the server end, so each of its tests starts with a connected
 * pair and no data in flight. Copies of a Socket share one descriptor and dropping them doesn't
 * close it, so sockets are closed explicitly.
 */
#include "ZorvStandard/SystemHooks/Socket.h"

#include "Support/Processes.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/resource.h>

namespace Zorv {
namespace {

class Sockets : public testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, which getsockname reads back. Addresses and
        // ports are passed in host byte order, hence the ntohs before connecting.
        ASSERT_TRUE(mListener.Bind(INADDR_LOOPBACK, 0) && mListener.Listen(1));
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(mListener.GetDescriptor(), reinterpret_cast<sockaddr*>(&address), &length);
        EXPECT_FALSE(mClient.IsConnected());
        ASSERT_TRUE(mClient.Connect(INADDR_LOOPBACK, ntohs(address.sin_port)));
        // This can follow Connect in the same thread, because the system completes the connection
        // in the listen queue before anyone accepts it.
        ASSERT_TRUE(mListener.Accept(mServer, nullptr));
        EXPECT_TRUE(mServer.IsConnected());
    }

    void TearDown() override {
        for (Socket* socket : {&mListener, &mClient, &mServer})
            socket->Close();
    }

    Socket mListener = Socket::CreateTCP();
    Socket mClient = Socket::CreateTCP();
    Socket mServer;
    uint_size mCount = 0;
};

TEST_F(Sockets, SelectKeepsOnlyTheReadyOnes) {
    std::vector<Socket> read = {mClient, mServer};
    std::vector<Socket> write;
    EXPECT_TRUE(Socket::Select(read, write, 10));
    EXPECT_TRUE(read.empty());

    ASSERT_TRUE(mClient.Write("x", 1, mCount));
    // Waits for the byte to arrive. Both sockets are writable at once, so Select could otherwise
    // return before mServer is readable.
    ASSERT_TRUE(mServer.WaitReadable(kWaitForever));
    read = write = {mClient, mServer};
    EXPECT_TRUE(Socket::Select(read, write, kWaitForever));
    EXPECT_THAT(read, testing::ElementsAre(mServer));
    EXPECT_THAT(write, testing::ElementsAre(mClient, mServer));

    // An invalid socket makes the call fail, and both lists are emptied, including the write list
    // that still held two good sockets.
    read = {Socket()};
    EXPECT_FALSE(Socket::Select(read, write, kWaitForever));
    EXPECT_TRUE(read.empty() && write.empty());
}

TEST_F(Sockets, AClosedPeerReadsAsZeroAndFailsWritesWithoutASignal) {
    EXPECT_FALSE(mServer.WaitReadable(0));
    mClient.Close();
    char byte = 0;
    // A nonzero start shows that Read stores the 0 itself.
    mCount = 9;
    EXPECT_TRUE(mServer.Read(&byte, 1, mCount));
    EXPECT_EQ(mCount, 0u);
    // The first write after the close may still succeed, since the peer's reset arrives later, so
    // it is repeated until EPIPE. Without suppression, SIGPIPE would end the process.
    EXPECT_TRUE(Testing::Eventually([&] { return !mServer.Write("x", 1, mCount) && errno == EPIPE; }));
}

TEST_F(Sockets, WaitsWorkOnHighDescriptors) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Descriptor 2000 needs a higher soft limit than the common 1024. It also lies beyond what an
    // fd_set for select can hold.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    Socket high(fcntl(mServer.GetDescriptor(), F_DUPFD_CLOEXEC, 2000));
    ASSERT_TRUE(high.IsValid());
    EXPECT_FALSE(high.WaitReadable(1));
    mClient.Write("x", 1, mCount);
    EXPECT_TRUE(high.WaitReadable(Testing::kPatienceMs));
    // A duplicate with a descriptor of its own, which TearDown doesn't know about.
    high.Close();
}

TEST(Listener, ANonBlockingOneReturnsAtOnceAndLeavesTheOutputAlone) {
    Socket listener = Socket::CreateTCPNonBlocking();
    ASSERT_TRUE(listener.Bind(INADDR_LOOPBACK, 0) && listener.Listen(1));
    // 99 is a marker that a failed Accept must leave in place.
    Socket accepted(99);
    EXPECT_FALSE(listener.Accept(accepted, nullptr));
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(accepted, Socket(99));
    listener.Close();
}

TEST(Resolver, FindsOnlyIPv4Addresses) {
    sockaddr_in address{};
    ASSERT_EQ(ResolveHostIPv4(address, "127.0.0.1", 8080), 0);
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(ntohs(address.sin_port), 8080);
    EXPECT_EQ(ResolveHostIPv4(address, "::1", 80), 1);
}

} // namespace
} // namespace Zorv
