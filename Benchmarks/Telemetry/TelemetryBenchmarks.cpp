// OpenSSL's Blowfish, the yardstick for ours, is only deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "Support/Scoreboard.h"
#include "ZorvCrypto/Blowfish.h"
#include "ZorvStandard/SystemHooks/Socket.h"
#include "mivo/Batching/ForegroundBatchingCluster.h"
#include "mivo/Logger.h"

#include <nlohmann/json.hpp>
#include <openssl/blowfish.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace Zorv::Bench {
namespace {

// Both sides of the comparison use these same fields, and the row title in CompareCollecting
// states their number. The quotes in the map's name make both sides escape a character.
const std::pair<std::string, std::string> kFields[] = {
    {"account_id", "40719283"},
    {"build", "4.13.0.262"},
    {"frame_ms", "16.6667"},
    {"gpu", "Example Graphics 9000 (8 GB)"},
    {"locale", "en_GB"},
    {"map", "Arena \"North\""},
    {"match_id", "6f1c2d9e-83b4-4a57-9c10-5e7d2b8a4f03"},
    {"ping_ms", "38"},
    {"queue", "ranked_solo"},
    {"region", "west"},
};

mivo::MivoEvent BuildEvent() {
    mivo::MivoEvent event("frame_report");
    for (const auto& [key, value] : kFields)
        event.add(key, value);
    return event;
}

// The yardstick does the work of one event from start to end: it builds an object with the same
// fields and a fresh timestamp, then turns it into text. DoNotOptimize keeps the compiler from
// dropping the unused result.
void BuildAndDump(benchmark::State& state) {
    for (auto _ : state) {
        nlohmann::json object;
        object["messageType"] = "frame_report";
        object["timestamp"] = std::to_string(mivo::currentTimeMillis());
        object["hostname"] = "host";
        object["application"] = "game";
        for (const auto& [key, value] : kFields)
            object[key] = value;
        benchmark::DoNotOptimize(object.dump());
    }
}

/// A connected cluster and the server that it posts to. A stalled server leaves every connection waiting.
class Pipeline {
public:
    enum class Server { Answering, Stalled };

    // Port 0 lets the system pick a free port, which getsockname then reads back for the URL. The
    // socket listens before the cluster connects, so even with no Serve thread the system
    // completes the connections, and the sender is left waiting for an answer.
    explicit Pipeline(Server server) {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        if (!mListener.Bind(INADDR_LOOPBACK, 0) || !mListener.Listen(16) ||
            getsockname(mListener.GetDescriptor(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("No port to listen on");
        if (server == Server::Answering)
            mServer = std::thread(&Pipeline::Serve, this);

        mivo::TolvikConfig config;
        config.hostname = "host";
        config.application = "game";
        config.endpoint.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/messages";
        mCluster.emplace(config, mivo::detail::TolvikBatchStrategy(),
                         mivo::detail::TolvikSenderStrategy(config.endpoint));
        mCluster->Connect();
    }

    ~Pipeline() {
        // The order matters. Resetting the cluster joins its sender while the listener is still
        // open. The shutdown then ends the Accept that Serve waits in, and the descriptor is
        // closed only after that thread has been joined, so Serve cannot use a closed one.
        mCluster.reset();
        mListener.Shutdown(SHUT_RDWR);
        if (mServer.joinable())
            mServer.join();
        mListener.Close();
    }

    /// `getEvent` runs inside the measurement.
    Contender Collecting(const std::string& name, auto getEvent) {
        // The body keeps a pointer to this pipeline, which must therefore outlive the contender.
        return {name, [this, getEvent](benchmark::State& state) {
                    for (auto _ : state)
                        Collect(getEvent());
                }};
    }

    /// The mean over a few whole batches.
    double NanosecondsPerCollect(const mivo::MivoEvent& event) {
        // The constructor leaves maxEventsPerBatch at its default, so a default config gives the
        // right size. With a limit of 100 this would be 400 events and four full batches, so each
        // turn carries the same share of packing and queueing wherever the open batch stood.
        const uint32 count = 4 * mivo::TolvikConfig().maxEventsPerBatch;
        const auto start = std::chrono::steady_clock::now();
        for (uint32 i = 0; i < count; ++i)
            Collect(event);
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
               count;
    }

    // The counter rises only after a successful send, so batches that were queued or dropped do
    // not count.
    bool HasDelivered() const { return mCluster->getBatchesSent() != 0; }

private:
    void Collect(const mivo::MivoEvent& event) {
        // A full queue is no refusal: the batch is dropped there and Collect still returns true.
        // False means that the cluster is inactive or that the event failed or was too large.
        if (!mCluster->Collect(event))
            throw std::runtime_error("An event was refused");
    }

    void Serve() const {
        constexpr std::string_view kAnswer = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n";
        std::vector<char> buffer(256 * 1024);
        for (Socket client; mListener.Accept(client, nullptr); client.Close()) {
            // A bracket ends the batch and appears nowhere else in these requests.
            uint_size count = 0;
            // A body larger than the buffer takes several reads, each overwriting the one before,
            // as only the last byte counts. A count of 0 means that the peer has closed, which
            // ends the wait as well.
            while (client.Read(buffer.data(), buffer.size(), count) && count != 0 &&
                   buffer[count - 1] != ']') {
            }
            client.Write(kAnswer.data(), kAnswer.size(), count);
        }
    }

    Socket mListener = Socket::CreateTCP();
    std::thread mServer;
    // Optional because the cluster needs the port, which is known only inside the constructor's
    // body.
    std::optional<mivo::detail::TolvikCluster> mCluster;
};

struct SilentLogger : mivo::Logger {
    void LogError(const std::string&) override {}
    void LogWarning(const std::string&) override {}
    void LogInfo(const std::string&) override {}
};

void CompareCollecting(Scoreboard& board) {
    // Keeps a proxy named in the environment from receiving the loopback requests, for clients
    // that honour this variable. It is set before the pipelines start their threads, since
    // changing the environment while another thread reads it is a race.
    setenv("no_proxy", "*", 1);
    mivo::RegisterLogger(new SilentLogger);
    Pipeline answering(Pipeline::Server::Answering);
    Pipeline stalled(Pipeline::Server::Stalled);
    const mivo::MivoEvent event = BuildEvent();
    // The return type is spelled out because a plain lambda would return a copy, and the copying
    // would be measured too.
    const auto finished = [&]() -> const mivo::MivoEvent& { return event; };
    const Contender yardstick{"nlohmann::json", BuildAndDump};

    board.Compare("Collect a 10-field event", answering.Collecting("mivo", finished), yardstick,
                  Target::CostAtMost(1));
    board.Compare("Build and collect it", answering.Collecting("mivo", BuildEvent), yardstick,
                  Target::CostAtMost(1));

    // The two sides are close, so they take short turns, in which the machine's load barely changes.
    std::vector<double> stalledTimes;
    // An odd number of turns gives Median a true middle, the sample at index 250 of 501.
    std::vector<double> answeringTimes;
    for (int turn = 0; turn < 501; ++turn) {
        stalledTimes.push_back(stalled.NanosecondsPerCollect(event));
        answeringTimes.push_back(answering.NanosecondsPerCollect(event));
    }
    board.Record("Collect while the server is stalled", {"stalled", Median(stalledTimes)},
                 {"answering", Median(answeringTimes)}, Target::CostAtMost(1));
    // If the answering server got nothing or the stalled one let a batch through, the rows above
    // compared something else, so the run ends with an error.
    if (!answering.HasDelivered() || stalled.HasDelivered())
        throw std::runtime_error("A server did not play its part");
}

void CompareBlowfish(Scoreboard& board) {
    std::vector<uint8> data(64 * 1024);
    // The generator has its default seed, so each run starts from the same bytes. The first 16 of
    // them also serve as the key for both sides.
    std::ranges::generate(data, [random = std::mt19937()]() mutable { return static_cast<uint8>(random()); });
    const uint32 ivWords[2] = {};
    const Blowfish ours(data.data(), 16, ivWords);
    BF_KEY theirs;
    BF_set_key(&theirs, 16, data.data());

    const auto theirEcb = [&](int direction) {
        // BF_ecb_encrypt handles a single block per call, so 64 KiB take 8,192 calls.
        for (std::size_t i = 0; i < data.size(); i += Blowfish::kBlockSize)
            BF_ecb_encrypt(&data[i], &data[i], &theirs, direction);
    };
    const auto theirCbc = [&](int direction) {
        // BF_cbc_encrypt writes the last ciphertext block back into the vector, so each call
        // starts from a new one.
        uint8 iv[Blowfish::kBlockSize] = {};
        BF_cbc_encrypt(data.data(), data.data(), std::ssize(data), &theirs, iv, direction);
    };
    const auto compare = [&](const char* title, Blowfish::Mode mode, int direction, double speed) {
        // The bodies capture the parameters by reference, which works because Compare runs them
        // before it returns.
        board.Compare(title,
                      {"Zorv",
                       [&](benchmark::State& state) {
                           for (auto _ : state) {
                               direction == BF_ENCRYPT ? ours.Encrypt(data.data(), data.size(), mode)
                                                       : ours.Decrypt(data.data(), data.size(), mode);
                           }
                       }},
                      {"OpenSSL",
                       [&](benchmark::State& state) {
                           for (auto _ : state)
                               mode == Blowfish::kCBC ? theirCbc(direction) : theirEcb(direction);
                       }},
                      Target::SpeedAtLeast(speed));
    };

    // In CBC encryption each block needs the ciphertext of the one before, while the other three
    // cases can treat blocks independently. A speed of 0.95x lets ours take about 5% longer than
    // the yardstick.
    compare("Blowfish CBC encryption, 64 KiB", Blowfish::kCBC, BF_ENCRYPT, 0.95);
    compare("Blowfish CBC decryption, 64 KiB", Blowfish::kCBC, BF_DECRYPT, 1.3);
    compare("Blowfish ECB encryption, 64 KiB", Blowfish::kECB, BF_ENCRYPT, 1.3);
    compare("Blowfish ECB decryption, 64 KiB", Blowfish::kECB, BF_DECRYPT, 1.3);
}

} // namespace

void RunComparisons(Scoreboard& board) {
    // Both pipelines are gone and their threads joined before the ciphers are measured.
    CompareCollecting(board);
    CompareBlowfish(board);
}

} // namespace Zorv::Bench
