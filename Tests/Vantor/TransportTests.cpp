/*
 * Tests both ends of the message protocol, singly against a raw socket and together over the
 * loopback interface. The fixture owns a server and a client; what the server receives goes
 * through Collect into arrived, where the test's thread picks it up. Connect gives a raw peer for
 * the server and StartClient one for the client. The tests cover framing and replies, heartbeats,
 * refusals, concurrent senders, shutdown and lack of memory. Setup leaves the log and the inbox
 * empty where exact comparisons follow.
 */
#include "Support/Allocations.h"
#include "Support/Sanitizers.h"
#include "Vantor/IpcTest.h"
#include "Vantor/Support/VantorLog.h"
#include "Vantor/Transport/VantorClient.h"
#include "Vantor/Transport/VantorMessageAgent.h"
#include "Vantor/Transport/VantorServer.h"

#include <future>

namespace Zorv::Testing {
namespace {

// Keeps a null payload apart from an empty string in the comparisons.
constexpr const char* kNoPayload = "(no payload)";

// The inbox is the user data given along with the callback. The payload is copied into it, so
// nothing points into the connection's buffer later.
int Collect(void* inbox, int type, const char* payload) {
    static_cast<Inbox<Message>*>(inbox)->Add({type, payload ? payload : kNoPayload});
    return 1;
}

// Creates both ends but starts neither, so a test can still replace the callback or pick the port.
class Transport : public IpcTest {
protected:
    Transport() {
        VantorServer_Create(&server);
        VantorServer_SetMessageArrivedCallback(server, &arrived, Collect);
        VantorClient_Create(&client);
    }

    // Ends the connections before arrived is destroyed, since their callbacks write to it.
    ~Transport() override { DeleteBoth(); }

    // Deleting sets the pointer to null, so this may run again, as it does in the destructor after
    // a test that has called it.
    void DeleteBoth() {
        if (client)
            VantorClient_Delete(&client);
        if (server)
            VantorServer_Delete(&server);
    }

    /// A peer that the server has accepted.
    RawPeer Connect() {
        // The first call starts the server, and later ones add peers to it.
        if (!std::exchange(mListening, true)) {
            EXPECT_EQ(VantorServer_Start(server, port.Number()), 1);
        }
        RawPeer peer(port.Connect());
        // Settling shows that the server has admitted the peer and answers it. What this leaves in
        // the inbox and the log is then removed.
        peer.Settle();
        arrived.Take(1);
        TakeLog();
        return peer;
    }

    /// The peer that the client has connected to.
    RawPeer StartClient() {
        port.Listen();
        // The connection completes in the backlog of the listening socket, so Start can return
        // before Accept is called on the same thread.
        EXPECT_EQ(VantorClient_Start(client, port.Number()), 1);
        return RawPeer(port.Accept());
    }

    const LoopbackPort port;
    Inbox<Message> arrived;
    VantorServer* server = nullptr;
    VantorClient* client = nullptr;

private:
    bool mListening = false;
};

// A header is four little-endian 32-bit numbers: its own size 16, the version 1, the type and the
// payload's length. The payload follows without a terminator. Null and empty payloads give the
// same bare header, so the three messages make 19 + 16 + 16 = 51 bytes.
TEST_F(Transport, PutsExactlyTheFrameOnTheWire) {
    const RawPeer peer = StartClient();
    EXPECT_EQ(VantorClient_SendMessage(client, 12, "abc"), 1);
    VantorClient_SendMessage(client, 4, nullptr);
    VantorClient_SendMessage(client, 40, "");

    using namespace std::string_literals;
    // The suffix s keeps the zero bytes, at the first of which a plain literal would end.
    EXPECT_EQ(peer.Read(51), "\x10\0\0\0\1\0\0\0\x0c\0\0\0\3\0\0\0abc"s + Frame(4) + Frame(40));
    // Three messages leave two entries, because heartbeats of type 4 are not logged. Type 40 is
    // sent although the log has no name for it.
    EXPECT_EQ(TakeLog(), "INFO: SendMessage [VANTORMESSAGETYPE_CHATMESSAGE_FROM_GAME]\n"
                         "INFO: SendMessage [VANTORMESSAGETYPE_INVALID]\n");
}

// A wrong size, version or type is delivered as type 41 and gets no reply, yet its payload is
// still read, so that the next header is found where it starts. Type 5 is itself the reply and is
// not answered, or two ends would answer each other without end. A length of zero or less gives a
// null payload.
TEST_F(Transport, JudgesAnswersAndDeliversEachHeader) {
    const std::string badSize = "WARNING: Invalid message header size on incoming message.\n";
    const std::string badVersion = "WARNING: Invalid version on incoming message.\n";
    const std::string unnamed = "INFO: ReceiveMessage [VANTORMESSAGETYPE_INVALID]\n";
    const std::string badType = "WARNING: Invalid message type.\n" + unnamed;
    const std::string close = "INFO: ReceiveMessage [VANTORMESSAGETYPE_CLOSE]\n";
    const struct {
        std::string bytes;
        Message delivered;
        bool answered;
        std::string log;
    } cases[] = {
        {Frame(3, "%s%n"), {3, "%s%n"}, true, close},
        {Header(16, 1, 3, -7), {3, kNoPayload}, true, close},
        {Frame(4), {4, kNoPayload}, true, ""},
        {Frame(5), {5, kNoPayload}, false, ""},
        {Frame(40), {40, kNoPayload}, true, unnamed},
        {Frame(-3), {-3, kNoPayload}, true, unnamed},
        {Frame(41), {41, kNoPayload}, false, badType},
        {Frame(77, "x"), {41, "x"}, false, badType},
        {Header(20, 1, 3, 2) + "ab", {41, "ab"}, false, badSize + badType},
        {Header(16, 2, 3, 0), {41, kNoPayload}, false, badVersion + badType},
    };
    const RawPeer peer = Connect();
    for (const auto& [bytes, delivered, answered, log] : cases) {
        SCOPED_TRACE(delivered);
        peer.Write(bytes);
        EXPECT_THAT(arrived.Take(1), ElementsAre(delivered));
        EXPECT_EQ(TakeLog(), log);
        // The broadcast marks the end of what a row may bring. With a reply the peer reads 5 and
        // then 4, 32 bytes in all, and without one just the 4. A stray or missing reply would
        // therefore show at once.
        VantorServer_SendMessageToAllClients(server, 4, nullptr);
        const std::string expected = (answered ? Frame(5) : "") + Frame(4);
        EXPECT_EQ(peer.Read(expected.size()), expected);
    }
}

// Replying does not depend on a callback: the peer settles as usual, and the lack is logged.
TEST_F(Transport, AnswersWithoutACallback) {
    RawPeer peer = StartClient();
    peer.Settle();
    EXPECT_TRUE(EventuallyLogs("WARNING: Message arrived, but there is no MessageArrivedCallback.\n"));
}

// The frames have 21 and 22 bytes, so the cut passes through both headers, both payloads and the
// border between them. The pause makes it likely that the two halves are read apart.
TEST_F(Transport, ReassemblesFramesSplitAtAnyByte) {
    const RawPeer peer = Connect();
    const std::string bytes = Frame(11, "first") + Frame(12, "second");
    for (std::size_t split = 1; split < bytes.size(); ++split) {
        peer.Write(bytes.substr(0, split));
        std::this_thread::sleep_for(1ms);
        peer.Write(bytes.substr(split));
        EXPECT_THAT(arrived.Take(2), ElementsAre(Message{11, "first"}, Message{12, "second"})) << split;
    }
}

TEST_F(Transport, CarriesPayloadsOfEverySizeAroundItsBuffers) {
    Vantor_LogDisable();
    Messages sent;
    for (const int around : {20, 16'384, 32'768, 3'000'000}) {
        // Sizes run from 18 below each mark to 2 above it, so both the payload alone and the
        // payload with its 16 bytes of header cross the mark. Near three million a step of 10
        // leaves three sizes.
        for (int size = around - 18; size <= around + 2; size += around > 1'000'000 ? 10 : 1) {
            std::string payload(size, ' ');
            // The bytes run from 1 to 251. No zero cuts the string short, and the odd period makes
            // a block show that was lost or repeated at a power of two.
            for (int i = 0; i < size; ++i)
                payload[i] = static_cast<char>(1 + (i + size) % 251);
            sent.push_back({11, payload});
        }
    }
    ASSERT_EQ(VantorServer_Start(server, port.Number()), 1);
    ASSERT_EQ(VantorClient_Start(client, port.Number()), 1);
    for (const Message& message : sent)
        VantorClient_SendMessage(client, message.type, message.payload.c_str());
    // Comparing to a bool keeps a failure from printing megabytes.
    EXPECT_TRUE(arrived.Take(sent.size()) == sent);
}

// The peer sends 20 of 27 bytes, which is the header and 4 of 11 letters. A reset makes the read
// fail and a plain close makes it return 0, and the log tells them apart.
TEST_F(Transport, APeerThatDiesMidPayloadDeliversNothing) {
    const std::string mark = "INFO: [VantorMessageAgent_ReadFromSocketInternal] ErrorWARNING: ";
    for (const bool reset : {false, true}) {
        RawPeer peer = Connect();
        peer.Write(Frame(11, "never whole").substr(0, 20));
        reset ? peer.Reset() : peer.Close();
        EXPECT_TRUE(
            EventuallyLogs(mark + (reset ? "Failed to read from Vantor socket buffer (this may "
                                           "indicate that the other side of the connection has closed).\n"
                                         : "Received 0 bytes on Vantor socket when data was expected.\n")));
        // Once the connection's threads have ended, no late delivery can slip past the next check.
        EXPECT_TRUE(Eventually([] { return CountConnectionThreads() == 0; }));
        EXPECT_THAT(arrived.Take(), IsEmpty());
    }
}

// The end of the input must not cost the replies still owed. Read asks for 64 bytes and gets the
// 48 of three replies, because the connection ends after them.
TEST_F(Transport, APeerThatClosesItsSendingHalfGetsEveryReply) {
    const RawPeer peer = Connect();
    peer.Write(Frame(4) + Frame(4) + Frame(4));
    peer.CloseSendingHalf();
    EXPECT_EQ(peer.Read(64), Frame(5) + Frame(5) + Frame(5));
}

// The callback leaves errno set on the thread that runs it, and Connect has already made it run
// once. A connection that took the old number for a failure of its own would be gone after the
// idle pause.
TEST_F(Transport, AStaleErrorNumberEndsNothing) {
    VantorServer_SetMessageArrivedCallback(server, &arrived, [](void* inbox, int type, const char* payload) {
        Collect(inbox, type, payload);
        return errno = ECONNRESET;
    });
    RawPeer peer = Connect();
    std::this_thread::sleep_for(150ms);
    peer.Settle();
}

// A header that claims 2,147,483,647 bytes must not make the reader reserve them. After 100,000
// bytes the largest block has to hold these but stay below 3 * 100,016. Further megabytes then run
// into the limit of 1 MiB, which must close the greedy peer and leave the bystander served.
TEST_F(Transport, MemoryFollowsTheBytesAndItsLackEndsOneConnection) {
    const std::string megabyte(1 << 20, 'x');
    // More than the reader's resting buffer, so that it has to grow, and far less than the claim.
    const std::string claim = Header(16, 1, 11, INT_MAX) + std::string(100'000, 'a');
    AllocationWatch watch;
    watch.sizeLimit = megabyte.size();
    {
        RawPeer bystander = Connect();
        const RawPeer greedy = Connect();
        greedy.Write(claim);
        EXPECT_TRUE(Eventually([&] { return watch.largest >= claim.size() - 16; }));
        EXPECT_LT(watch.largest, 3 * claim.size());
        EXPECT_TRUE(greedy.IsQuietFor(50));

        for (int i = 0; i < 64 && greedy.Write(megabyte); ++i) {
        }
        EXPECT_TRUE(greedy.SeesTheEnd());
        bystander.Settle();
    }
    // The watch is destroyed before the fixture, so the connections are ended while it still
    // stands.
    DeleteBoth();
    Eventually([] { return CountConnectionThreads() == 0; });
}

TEST_F(Transport, SendsAHeartbeatEvery25SecondsWhileAlive) {
    RawPeer peer = StartClient();
    for (int round = 0; round < 2; ++round) {
        clock.Advance(24);
        EXPECT_TRUE(peer.IsQuietFor(30));
        clock.Advance(1);
        EXPECT_EQ(peer.Read(16), Frame(4));
    }
    // While it is not alive the client sends no heartbeat. The overdue one follows once it is
    // alive again, without a further advance of the clock.
    VantorClient_SetAlive(client, 0);
    std::this_thread::sleep_for(30ms);
    clock.Advance(100);
    EXPECT_TRUE(peer.IsQuietFor(30));
    VantorClient_SetAlive(client, 1);
    EXPECT_EQ(peer.Read(16), Frame(4));

    peer.Close();
    // The client has to notice the close first; after that it counts as not alive and sending
    // fails.
    EXPECT_TRUE(Eventually([] { return CountConnectionThreads() == 0; }));
    int alive = 1;
    VantorClient_IsAlive(client, &alive);
    EXPECT_EQ(alive, 0);
    TakeLog();
    EXPECT_EQ(VantorClient_SendMessage(client, 1, nullptr), 0);
    EXPECT_EQ(TakeLog(),
              "INFO: [VantorMessageAgent_WriteToSocketInternal] ErrorWARNING: Failed to send to socket.\n");
}

TEST_F(Transport, RefusalsAreLoggedAndLeaveThingsUsable) {
    // Comparing the whole log also shows that the step before left no entry behind.
    const auto expectRefusal = [&](int result, const std::string& log) {
        EXPECT_EQ(result, 0) << log;
        EXPECT_EQ(TakeLog(), log);
    };
    const std::string noBind = "INFO: [VantorServer_Start] ErrorERROR: Failed to bind server socket.\n";
    const LoopbackPort taken;
    taken.Listen();
    expectRefusal(VantorServer_SendMessageToAllClients(nullptr, 1, ""), "");
    expectRefusal(VantorServer_SendMessageToAllClients(server, 1, ""),
                  "ERROR: Server cannot send messages until it is started.\n");
    expectRefusal(VantorServer_Start(server, taken.Number()), noBind);
    // Cut to 16 bits this would be the free port again, as 70,536 would become 5000. The start
    // must fail instead of wrapping round.
    expectRefusal(VantorServer_Start(server, port.Number() + 65'536), noBind);
    expectRefusal(VantorClient_SendMessage(client, 1, ""),
                  "ERROR: Cannot send messages when the MessageAgent isn't started.\n");
    expectRefusal(VantorClient_Start(client, port.Number()),
                  "INFO: [VantorClient_Start] ErrorERROR: Unable to connect to server.\n");

    VantorMessageAgent* agent = nullptr;
    VantorMessageAgent_Create(&agent);
    expectRefusal(VantorMessageAgent_Start(agent, nullptr), "ERROR: Socket cannot be null.\n");
    VantorMessageAgent_Delete(&agent);

    // The refusals above must have left both ends usable, so the same objects are now started for
    // real.
    ASSERT_EQ(VantorServer_Start(server, port.Number()), 1);
    // Having nobody to send to is no failure, so the result is 1.
    EXPECT_EQ(VantorServer_SendMessageToAllClients(server, 1, ""), 1);
    EXPECT_EQ(TakeLog(), "INFO: No clients are currently connected.\n");
    ASSERT_EQ(VantorClient_Start(client, port.Number()), 1);
    expectRefusal(VantorServer_Start(server, port.Number()), "ERROR: Server is already running.\n");
    expectRefusal(VantorClient_Start(client, port.Number()),
                  "ERROR: This client has already been started.\n");
    VantorClient_SendMessage(client, 11, "still there");
    EXPECT_THAT(arrived.Take(1), ElementsAre(Message{11, "still there"}));

    DeleteBoth();
    // Threads that are still ending could log something and upset the exact comparison below.
    Eventually([] { return CountConnectionThreads() == 0; });
    TakeLog();
    expectRefusal(VantorServer_Delete(&server), "ERROR: VantorServer is not yet initialized.\n");
}

TEST_F(Transport, BroadcastsFromManyThreadsReachEveryPeerWhole) {
    RawPeer peers[] = {Connect(), Connect()};
    Vantor_LogDisable();
    constexpr int kEach = 100;
    // Length and letter both follow from the type, so a payload mixed from two broadcasts is
    // noticed.
    const auto payloadOf = [](int type) { return std::string(30'000 + type, static_cast<char>('a' + type)); };
    std::vector<std::jthread> threads;
    for (const int type : {1, 2, 3}) {
        threads.emplace_back([&, type] {
            for (int i = 0; i < kEach; ++i)
                VantorServer_SendMessageToAllClients(server, type, payloadOf(type).c_str());
        });
    }
    for (RawPeer& peer : peers) {
        threads.emplace_back([&] {
            // Each message is answered with a heartbeat, so that replies get between the broadcasts.
            for (int left = 3 * kEach; left > 0;) {
                const std::optional<Message> message = peer.Receive();
                ASSERT_TRUE(message);
                // Replies to the heartbeats sent below arrive here too and do not count towards
                // the 300 broadcasts.
                if (message->type != RawPeer::kReply) {
                    EXPECT_TRUE(message->payload == payloadOf(message->type));
                    peer.Send(4);
                    --left;
                }
            }
        });
    }
}

TEST_F(Transport, ABroadcastGoesToTheNewestConnectionFirst) {
    const RawPeer peers[] = {Connect(), Connect(), Connect()};
    // The broadcast waits at each peer until that one reads, so the order shows in which peer hears first.
    const std::string frame = Frame(11, std::string(kMoreThanBuffersHold, 'x'));
    auto broadcast = std::async(std::launch::async, [&] {
        // Skipping the 16 bytes of header leaves the payload, so one string serves for sending and
        // for comparing.
        return VantorServer_SendMessageToAllClients(server, 11, frame.c_str() + 16);
    });
    // Lists the peers that have something to read, without reading it, since reading would let the
    // broadcast move on.
    const auto hearing = [&] {
        std::vector<int> heard;
        for (int i = 0; i < 3; ++i) {
            if (!peers[i].IsQuietFor(0))
                heard.push_back(i);
        }
        return heard;
    };
    for (int turn = 2; turn >= 0; --turn) {
        std::vector<int> heard;
        Eventually([&] { return !(heard = hearing()).empty(); });
        EXPECT_THAT(heard, ElementsAre(turn));
        // With another peer in turn, the Read below would wait for bytes that do not come.
        if (heard != std::vector{turn})
            break;
        EXPECT_TRUE(peers[turn].Read(frame.size()) == frame);
    }
    // This also frees the broadcast if the loop was left early, so that get returns.
    VantorServer_Stop(server);
    EXPECT_EQ(broadcast.get(), 1);
}

// Both ends write 3000 messages of 20,000 bytes while owing replies to the other. If a reader
// stopped to write its reply, both could end up waiting for each other.
TEST_F(Transport, TwoEndsThatFloodEachOtherGetEveryMessageAndReply) {
    Vantor_LogDisable();
    constexpr int kEach = 3000;
    std::atomic<int> counts[2] = {};
    const auto count = [](void* counter, int, const char*) {
        return ++*static_cast<std::atomic<int>*>(counter);
    };
    VantorServer_SetMessageArrivedCallback(server, &counts[0], count);
    VantorClient_SetMessageArrivedCallback(client, &counts[1], count);
    ASSERT_EQ(VantorServer_Start(server, port.Number()), 1);
    ASSERT_EQ(VantorClient_Start(client, port.Number()), 1);
    VantorClient_SendMessage(client, 4, nullptr);
    // The server must have admitted the client first, or the early broadcasts would reach nobody.
    ASSERT_TRUE(Eventually([&] { return counts[0] == 1; }));

    const std::string payload(20'000, 'x');
    const std::jthread fromServer([&] {
        for (int i = 0; i < kEach; ++i)
            VantorServer_SendMessageToAllClients(server, 11, payload.c_str());
    });
    const std::jthread fromClient([&] {
        for (int i = 0; i < kEach; ++i)
            VantorClient_SendMessage(client, 12, payload.c_str());
    });
    // Each end counts 3000 messages, 3000 replies to its own and one from the opening heartbeat:
    // the server the heartbeat itself, the client its reply. That makes 6001.
    EXPECT_TRUE(Eventually([&] { return counts[0] == 2 * kEach + 1 && counts[1] == 2 * kEach + 1; }, 60s));
    VantorClient_Stop(client);
    VantorServer_Stop(server);
    VantorServer_Join(server);
}

// A reader must go on delivering while its replies cannot be written, and has to keep them until
// they can.
TEST_F(Transport, APeerThatDoesNotReadGetsItsRepliesLater) {
    std::atomic<int> count = 0;
    const RawPeer peer = StartClient();
    VantorClient_SetMessageArrivedCallback(client, &count, [](void* counter, int, const char*) {
        return ++*static_cast<std::atomic<int>*>(counter);
    });

    // A message that fills every buffer keeps the replies from being written.
    const std::string payload(kMoreThanBuffersHold, 'x');
    auto sending = std::async([&] { return VantorClient_SendMessage(client, 12, payload.c_str()); });
    // Having the header shows that the large message is under way, so the heartbeats below meet a
    // blocked connection.
    ASSERT_EQ(peer.Read(16), Frame(12, payload).substr(0, 16));
    std::string replies;
    for (int i = 0; i < 1000; ++i, replies += Frame(5))
        peer.Write(Frame(4));
    EXPECT_TRUE(Eventually([&] { return count == 1000; }));
    // The replies may not cut into the payload, so all 16,000 bytes of them come after it.
    EXPECT_TRUE(peer.Read(payload.size() + replies.size()) == payload + replies);
    EXPECT_EQ(sending.get(), 1);
    // The callback writes to the local count, so the client is stopped before that goes out of
    // scope.
    VantorClient_Stop(client);
}

TEST_F(Transport, APeerThatStoppedReadingDoesNotHoldUpTheEnd) {
    const std::string payload(kMoreThanBuffersHold, 'x');
    const RawPeer serversPeer = Connect();
    const LoopbackPort other;
    other.Listen();
    ASSERT_EQ(VantorClient_Start(client, other.Number()), 1);
    const RawPeer clientsPeer(other.Accept());

    auto broadcast =
        std::async([&] { return VantorServer_SendMessageToAllClients(server, 11, payload.c_str()); });
    auto sending = std::async([&] { return VantorClient_SendMessage(client, 12, payload.c_str()); });
    // Reading just the header shows that each write has begun. The heartbeat then adds a reply
    // that cannot be written either, so Stop meets both kinds of pending output.
    for (const RawPeer* peer : {&serversPeer, &clientsPeer}) {
        peer->Read(16);
        peer->Write(Frame(4));
    }
    VantorServer_Stop(server);
    VantorClient_Stop(client);
    // The interrupted broadcast still returns 1, whereas the client's send to its single peer
    // returns 0.
    EXPECT_EQ(broadcast.get(), 1);
    EXPECT_EQ(sending.get(), 0);
    DeleteBoth();
    EXPECT_THAT(TakeLog(), Not(HasSubstr("failed to shut down")));
}

// Whatever request of an admission is refused, the connection's event among them, that connection alone
// is closed and the reason logged. The server goes on accepting, and nothing of the connection is left.
TEST_F(Transport, AnAdmissionWithoutMemoryEndsOnlyThatConnection) {
    // The server has to be created under the watch in each round, so that its blocks are counted
    // from the start.
    VantorServer_Delete(&server);
    // The threads of earlier tests in this process, such as those that collect ended children, release
    // blocks as they end; one whose child still runs may stay. A sanitizer's runtime starts a thread of its
    // own with the first one of the process.
    std::thread([] {}).join();
    Eventually([] { return CountThreads() <= 1 + kThreadSanitizer; }, 2s);
    const int descriptors = CountOpenDescriptors();
    const int threads = CountThreads();
    const auto served = [](const RawPeer& peer) { return peer.Write(Frame(4)) && peer.Read(16) == Frame(5); };
    // Each round refuses a later request, until one comes in which the admission is through before
    // its number is reached.
    for (long number = 1;; ++number) {
        SCOPED_TRACE("request " + std::to_string(number) + " of the admission refused");
        bool refused = false;
        {
            AllocationWatch watch;
            VantorServer_Create(&server);
            VantorServer_SetMessageArrivedCallback(server, &arrived, Collect);
            ASSERT_EQ(VantorServer_Start(server, port.Number()), 1);
            // Naming the accepting thread confines the refusals to it; the test's own threads and
            // the connection's are spared.
            watch.threadName = "VantorServer";
            watch.failAt = number;
            const RawPeer peer(port.Connect());
            // The reader may answer before the heartbeat thread has failed to start. Once both threads run,
            // the admission has asked for all that it needs.
            const bool answered = served(peer);
            EXPECT_TRUE(
                Eventually([&] { return CountThreads("VantorHeartBt") == 1 || !peer.IsQuietFor(0); }));
            // This is read before the second connection below adds requests of its own to the same
            // thread.
            refused = watch.threadAllocations >= number;
            watch.failAt = 0;
            if (refused)
                EXPECT_TRUE(!peer.IsQuietFor(0) && peer.SeesTheEnd());
            else
                EXPECT_TRUE(answered && peer.IsQuietFor(0));
            EXPECT_TRUE(served(RawPeer(port.Connect()))) << "The server stopped accepting";
            VantorServer_Delete(&server);
            // Messages left in the inbox hold blocks that would upset the balance below.
            arrived.Take();
            if (refused) {
                EXPECT_THAT(TakeLog(),
                            testing::AnyOf(HasSubstr("ERROR: Stopped by an exception: std::bad_alloc\n"),
                                           HasSubstr("ERROR: Failed to start client")));
            }
            // A thread releases its last blocks as it ends, and only then may the next watch begin.
            EXPECT_TRUE(Eventually([&] { return CountThreads() <= threads; }));
            // The refused request was counted but has nothing to release, so it is taken off: 50
            // requests with one refused must match 49 releases.
            EXPECT_EQ(watch.allocations - refused - watch.releases, 0);
        }
        ASSERT_EQ(CountOpenDescriptors(), descriptors);
        if (!refused) {
            EXPECT_GT(number, 3) << "The admission asked for too little to test";
            break;
        }
    }
}

TEST_F(Transport, TwoThousandConnectionsLeaveNothingBehind) {
    Vantor_LogDisable();
    ASSERT_EQ(VantorServer_Start(server, port.Number()), 1);
    // The baseline is taken with the server running, so what is compared later is the connections'
    // share alone.
    const int descriptors = CountOpenDescriptors();
    const int threads = CountThreads();
    AllocationWatch watch;
    for (int cycle = 0; cycle < 2000; ++cycle) {
        VantorClient* visitor = nullptr;
        VantorClient_Create(&visitor);
        ASSERT_EQ(VantorClient_Start(visitor, port.Number()), 1);
        VantorClient_SendMessage(visitor, 1, "hello");
        VantorClient_Delete(&visitor);
    }
    // Taking the messages waits until every visitor was heard, and also frees them before the
    // blocks are counted.
    EXPECT_EQ(arrived.Take(2000).size(), 2000u);
    EXPECT_TRUE(
        Eventually([&] { return CountOpenDescriptors() == descriptors && CountThreads() <= threads; }));
    // Of the connections that have gone, the server keeps no more than the latest few.
    EXPECT_LT(watch.allocations - watch.releases, 100);
}

} // namespace
} // namespace Zorv::Testing
