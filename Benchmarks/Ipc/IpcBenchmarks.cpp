#include "Support/Loopback.h"
#include "Support/Scoreboard.h"
#include "Vantor/Transport/VantorClient.h"
#include "Vantor/Transport/VantorServer.h"

#include <zmq.h>

#include <array>
#include <ctime>
#include <future>
#include <thread>

#include <netinet/tcp.h>
#include <sched.h>

namespace Zorv::Bench {
namespace {

using Clock = std::chrono::steady_clock;
using Testing::LoopbackPort;
using Testing::Require;

constexpr int kRounds = 15;
constexpr int kTrips = 3000;
constexpr int kStreamed = 30'000;
constexpr std::size_t kHeaderSize = 16;
const std::string kPayload(64, 'x');

double NanosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

/// Times trips that follow each other without a gap.
class TripTimer {
public:
    /// Returns whether another trip is due.
    bool EndTrip() {
        mTrips.push_back(NanosecondsSince(std::exchange(mStart, Clock::now())));
        return mTrips.size() < kTrips;
    }
    double MedianTrip() const { return Median(mTrips); }

private:
    std::vector<double> mTrips;
    Clock::time_point mStart = Clock::now();
};

/// A client and a server of ours. `onReply` runs on the client's reader thread, where replies arrive.
class OurLink {
public:
    explicit OurLink(std::function<void(OurLink&)> onReply) : mOnReply(std::move(onReply)) {
        VantorServer_Create(&mServer);
        VantorServer_SetMessageArrivedCallback(mServer, nullptr, [](void*, int, const char*) { return 1; });
        VantorClient_Create(&mClient);
        VantorClient_SetMessageArrivedCallback(mClient, this, [](void* link, int, const char*) {
            static_cast<OurLink*>(link)->mOnReply(*static_cast<OurLink*>(link));
            return 1;
        });
        if (!VantorServer_Start(mServer, mPort.Number()) || !VantorClient_Start(mClient, mPort.Number()))
            throw std::runtime_error("No connection");
    }

    ~OurLink() {
        VantorClient_Delete(&mClient);
        VantorServer_Delete(&mServer);
    }

    void Send() const {
        VantorClient_SendMessage(mClient, VANTORMESSAGETYPE_CHATMESSAGE_FROM_GAME, kPayload.c_str());
    }

private:
    std::function<void(OurLink&)> mOnReply;
    LoopbackPort mPort;
    VantorServer* mServer = nullptr;
    VantorClient* mClient = nullptr;
};

/// Blocking sockets with the same bytes: one call for each message and for each reply, at either end.
class BareLink {
public:
    BareLink() {
        const LoopbackPort port;
        port.Listen();
        mClient = port.Connect();
        mServer = port.Accept();
        const int on = 1;
        for (const int socket : {mClient.Get(), mServer.Get()})
            Require(setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on));
        mReplier = std::jthread([socket = mServer.Get()] {
            for (Frame frame; recv(socket, frame.data(), frame.size(), MSG_WAITALL) > 0;)
                Require(send(socket, frame.data(), kHeaderSize, 0));
        });
    }

    ~BareLink() { shutdown(mClient.Get(), SHUT_WR); }

    void Send() const { Require(send(mClient.Get(), Frame().data(), Frame().size(), 0)); }
    void AwaitReply() const { Require(recv(mClient.Get(), Frame().data(), kHeaderSize, MSG_WAITALL)); }

private:
    using Frame = std::array<char, kHeaderSize + 64>;

    Platform::UniqueDescriptor mClient, mServer;
    std::jthread mReplier;
};

// A trip ends when the thread that reads the reply has it, and that thread starts the next.
//
// Where the scheduler puts the two ends counts for more than any code: a trip across two cores takes over
// twice as long as one within a core. So the bare link gets the same threads as ours, and both are measured
// once more while held to one core.

double OnOneCore(double (*measure)()) {
    return std::async(std::launch::async,
                      [&] {
                          cpu_set_t core{};
                          CPU_SET(Require(sched_getcpu()), &core);
                          Require(sched_setaffinity(0, sizeof core, &core));
                          return measure();
                      })
        .get();
}

double OurRoundTrip() {
    TripTimer timer;
    std::promise<void> done;
    OurLink link([&](OurLink& link) { timer.EndTrip() ? link.Send() : done.set_value(); });
    link.Send();
    done.get_future().wait();
    return timer.MedianTrip();
}

double BareRoundTrip() {
    const BareLink link;
    TripTimer timer;
    std::jthread reader([&] {
        for (link.AwaitReply(); timer.EndTrip(); link.AwaitReply())
            link.Send();
    });
    link.Send();
    reader.join();
    return timer.MedianTrip();
}

double ZeroMqRoundTrip() {
    using Handle = std::unique_ptr<void, int (*)(void*)>;
    const Handle contexts[] = {{zmq_ctx_new(), zmq_ctx_term}, {zmq_ctx_new(), zmq_ctx_term}};
    const Handle server(zmq_socket(contexts[0].get(), ZMQ_REP), zmq_close);
    const Handle client(zmq_socket(contexts[1].get(), ZMQ_REQ), zmq_close);
    const LoopbackPort port;
    const std::string address = "tcp://127.0.0.1:" + std::to_string(port.Number());
    Require(zmq_bind(server.get(), address.c_str()));
    Require(zmq_connect(client.get(), address.c_str()));

    const std::jthread replier([&] {
        char request[64];
        for (int trip = 0; trip < kTrips; ++trip) {
            Require(zmq_recv(server.get(), request, sizeof request, 0));
            Require(zmq_send(server.get(), "", 0, 0));
        }
    });
    TripTimer timer;
    do {
        Require(zmq_send(client.get(), kPayload.data(), kPayload.size(), 0));
        Require(zmq_recv(client.get(), nullptr, 0, 0));
    } while (timer.EndTrip());
    return timer.MedianTrip();
}

// One thread sends without waiting and another takes the replies; the time ends with the last of those.

template <typename Link>
double Stream(const Link& link, std::future<void> lastReply) {
    const auto start = Clock::now();
    for (int i = 0; i < kStreamed; ++i)
        link.Send();
    lastReply.wait();
    return NanosecondsSince(start) / kStreamed;
}

double OurStream() {
    int replies = 0;
    std::promise<void> done;
    const OurLink link([&](OurLink&) {
        if (++replies == kStreamed)
            done.set_value();
    });
    return Stream(link, done.get_future());
}

double BareStream() {
    const BareLink link;
    return Stream(link, std::async(std::launch::async, [&] {
                      for (int i = 0; i < kStreamed; ++i)
                          link.AwaitReply();
                  }));
}

/// The share of one core that both ends of a connection and the listener use, in percent.
double IdleLoad() {
    const OurLink link([](OurLink&) {});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = Clock::now();
    const std::clock_t usedBefore = std::clock();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    return 100.0 * static_cast<double>(std::clock() - usedBefore) / CLOCKS_PER_SEC * 1e9 /
           NanosecondsSince(start);
}

} // namespace

void RunComparisons(Scoreboard& board) {
    std::vector<double> ourTrips, bareTrips, zeroMqTrips, ourCoreTrips, bareCoreTrips, ourStreams,
        bareStreams;
    for (int round = 0; round < kRounds; ++round) {
        ourTrips.push_back(OurRoundTrip());
        bareTrips.push_back(BareRoundTrip());
        zeroMqTrips.push_back(ZeroMqRoundTrip());
        ourCoreTrips.push_back(OnOneCore(OurRoundTrip));
        bareCoreTrips.push_back(OnOneCore(BareRoundTrip));
        ourStreams.push_back(OurStream());
        bareStreams.push_back(BareStream());
    }
    const Figure ourTrip{"Vantor", Median(ourTrips)};
    board.Record("Round trip, 64 bytes", ourTrip, {"bare sockets", Median(bareTrips)},
                 Target::CostAtMost(1.25));
    board.Record("Round trip, 64 bytes", ourTrip, {"ZeroMQ", Median(zeroMqTrips)}, Target::CostBelow(1));
    board.Record("Round trip, 64 bytes, on one core", {"Vantor", Median(ourCoreTrips)},
                 {"bare sockets", Median(bareCoreTrips)}, Target::CostAtMost(1.25));
    board.Record("Streamed message with its reply", {"Vantor", Median(ourStreams)},
                 {"bare sockets", Median(bareStreams)}, Target::SpeedAtLeast(0.8));
    board.RecordLimit("Idle connection", {"Vantor", IdleLoad(), "% of a core"}, 0.1);
}

} // namespace Zorv::Bench
