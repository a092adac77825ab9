// A launcher: it starts the AIR client, leaves the rest to that one's requests, and waits to be told to exit.
// Scripts/demo runs it together with the other three examples.

#include <Vantor.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Both callbacks only take note: the controller cannot be removed from inside one.
std::atomic<bool> gToldToExit = false;
bool gFailed = false;

void OnExit(void*) {
    gToldToExit = true;
}

void OnError(void*, int type, const char* message) {
    std::printf("launcher: error %d: %s", type, message);
    gFailed = true;
}

bool IsRunning(VantorProcessType child) {
    int running = 0;
    VantorProcessHelper_IsProcessRunning(child, &running);
    return running;
}

void Run() {
    if (!VantorServerController_VerifyAllNeededFilesExist())
        return;
    std::puts("launcher: starting the AIR client (a fixed 10 s wait, while messages already flow)");
    VantorServerController_Start();

    // No callback tells of children that die without a word, so the host looks after that itself.
    for (int checksAlone = 0; !gToldToExit && !gFailed;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gFailed =
            !IsRunning(VANTORPROCESSTYPE_AIR) && !IsRunning(VANTORPROCESSTYPE_GAME) && ++checksAlone > 50;
    }
    std::puts(gToldToExit ? "launcher: both children have ended" : "launcher: the AIR client never closed");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "Usage: %s AIR-CLIENT GAME LAUNCHER-PORT AIR-PORT GAME-PORT\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    Vantor_Init("launcher");
    // No table of patcher functions is given: "patcher.dylib" is loaded from the working directory.
    if (VantorServerController_Init(argv[0], std::atoi(argv[3]), argv[1], std::atoi(argv[4]), argv[2],
                                    std::atoi(argv[5]), nullptr, OnExit, OnError, nullptr))
        Run();
    VantorServerController_Remove();
    Vantor_Remove();
    return gFailed;
}
