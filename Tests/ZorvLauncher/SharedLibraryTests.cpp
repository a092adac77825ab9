#include "Support/Files.h"
#include "Support/Processes.h"
#include "ZorvLogging/Logger.h"
#include "ZorvStandard/DesignPatterns/RTTIType.h"

#include <gmock/gmock.h>

#include <map>
#include <set>
#include <sstream>

#include <dlfcn.h>
#include <link.h>

namespace Zorv::Testing {
namespace {

std::string LibraryPath() {
    return BuiltFile("lib/libZorvLauncher.so");
}

/// The offsets of the library's defined symbols, by their readable names.
std::map<std::string, std::uintptr_t> Symbols(const std::string& options) {
    std::istringstream lines(RunCommand("nm -C --defined-only " + options + " " + ShellWord(LibraryPath())));
    std::map<std::string, std::uintptr_t> symbols;
    std::uintptr_t offset = 0;
    for (std::string kind, name; std::getline(lines >> std::hex >> offset >> kind >> std::ws, name);)
        symbols[name] = offset;
    return symbols;
}

TEST(SharedLibrary, ExportsExactlyTheIntendedSymbols) {
    std::set<std::string> intended = {"Vantor_Init", "Vantor_Remove", "VantorServer_SendMessageToAllClients",
                                      "VantorProcessHelper_IsProcessRunning", "catch_exception_raise"};
    for (const char* name :
         {"Init", "Start", "StartArgs", "VerifyAllNeededFilesExist", "CheckGameTerminationState", "Remove"})
        intended.insert(std::string("VantorServerController_") + name);
    for (const char* name :
         {"Init", "SetExitCallback", "SetReceiveChatMessageCallback", "Start", "SendShutdownMessage",
          "SendGameAbandonedMessage", "SendGameVersionMismatchMessage", "SendGameLaunchedMessage",
          "SendGameConnectedToServerMessage", "SendChatMessage", "AreProcessesHung", "KillProcesses",
          "Remove"})
        intended.insert(std::string("VantorGameController_") + name);
    for (const std::string form : {"(", "[]("}) {
        for (const std::string alignment : {"", ", std::align_val_t"}) {
            intended.insert("operator delete" + form + "void*, unsigned long" + alignment + ")");
            for (const char* end : {")", ", std::nothrow_t const&)"}) {
                intended.insert("operator new" + form + "unsigned long" + alignment + end);
                intended.insert("operator delete" + form + "void*" + alignment + end);
            }
        }
    }

    const auto symbols = Symbols("--dynamic");
    const testing::Matcher<std::string> isTelemetry = testing::ContainsRegex("^([a-z ]+ )?mivo::");
    std::set<std::string> others;
    for (const auto& [name, offset] : symbols) {
        if (!isTelemetry.Matches(name))
            others.insert(name);
    }
    EXPECT_THAT(others, testing::ContainerEq(intended));
    for (const char* name : {"mivo::InitializeTolvik(mivo::TolvikConfig const&)", "mivo::MivoEvent::clear()",
                             "mivo::RegisterLogger(mivo::Logger*)", "typeinfo for mivo::Logger"})
        EXPECT_TRUE(symbols.contains(name)) << name;
}

TEST(SharedLibrary, LoadingSetsUpItsStateButStartsNoThreadAndCreatesNoFile) {
    const auto symbols = Symbols("");
    for (const char* variable : {"HOME", "TMPDIR"})
        setenv(variable, Absolute(".").c_str(), 1);
    const int threads = CountThreads();
    const int descriptors = CountOpenDescriptors();

    void* library = dlopen(LibraryPath().c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_EQ(CountThreads(), threads);
    EXPECT_EQ(CountOpenDescriptors(), descriptors);
    EXPECT_EQ(CountEntries("."), 0);

    // None of this is exported, so it is reached through the symbol table.
    link_map* map = nullptr;
    ASSERT_EQ(dlinfo(library, RTLD_DI_LINKMAP, &map), 0);
    const auto addressOf = [&](const char* name) { return map->l_addr + symbols.at(name); };

    const auto findGroup =
        reinterpret_cast<decltype(&Logger::FindGroup)>(addressOf("Zorv::Logger::FindGroup(char const*)"));
    EXPECT_NE(findGroup("LOC"), 0u);
    const auto& eventType =
        *reinterpret_cast<const RTTIType::Holder*>(addressOf("Zorv::BaseEventType::kType"));
    ASSERT_NE(eventType, nullptr);
    EXPECT_EQ(eventType->GetName(), "BaseEventType");
    EXPECT_EQ(*reinterpret_cast<const float*>(addressOf("Zorv::Matrix44::Identity")), 1);
    EXPECT_NE(reinterpret_cast<const float*>(addressOf("Zorv::SinTable"))[1], 0);
    EXPECT_TRUE(symbols.contains("Zorv::OpenSSLLibrary::sLockTable"));
}

} // namespace
} // namespace Zorv::Testing
