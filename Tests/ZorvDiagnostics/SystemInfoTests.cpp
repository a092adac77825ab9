/*
 * Compares what SystemInfo gathers with the answers of shell commands and of a script that stands
 * in for the system profiler. The fixture puts the script first on the path, a test writes the
 * files it prints, and gathering then fills the object that the getters and Publish read. A file
 * named "hold" keeps the script waiting, so that a test can look at a gathering in progress. PATH
 * belongs to the whole process, so the fixture restores it at the end.
 */
#include "ZorvDiagnostics/SystemInfo.h"

#include "Support/Files.h"
#include "Support/LogCapture.h"
#include "Support/Processes.h"

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

namespace Zorv {
namespace {

using namespace Testing;

std::string Ask(const std::string& command) {
    const std::string output = RunCommand(command);
    // Keeps the first line without its newline. This matters for the processor name, which is
    // listed once for each processor.
    return output.substr(0, output.find('\n'));
}

/// A property list whose first adapter has these entries, among things that must not be taken for them.
std::string Profile(const std::string& adapter) {
    // The first section has the wanted type as a key and an adapter of its own, and the right
    // section has a second adapter. A search for the bare text, or one that lets a later adapter
    // win, would give the wrong model.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Test//DTD PLIST 1.0//EN" "PropertyList-1.0.dtd">
<plist version="1.0">
<array>
    <dict>
        <key>SPDisplaysDataType</key> <string>a key, not a value</string>
        <key>_items</key> <array><dict><key>sppci_model</key><string>Wrong section</string></dict></array>
    </dict>
    <dict>
        <key>_dataType</key> <string>SPDisplaysDataType</string>
        <key>_items</key>
        <array>
            <!-- comment -->
            <dict>)" +
           adapter + R"(</dict>
            <dict><key>sppci_model</key><string>Second adapter</string></dict>
        </array>
    </dict>
</array>
</plist>)";
}

std::string Memory(const std::string& text) {
    return "<key>spdisplays_vram</key><string>" + text + "</string>";
}

/// Puts a stand-in for the profiler on the path. It prints the files "text" and "xml" once "hold" is gone.
class SystemInformation : public testing::Test {
protected:
    SystemInformation() {
        WriteFile("bin/system_profiler", "#!/bin/sh\n"
                                         "while [ -e hold ]; do sleep 0.01; done\n"
                                         "case $* in\n"
                                         "SPDisplaysDataType) cat text ;;\n"
                                         "'SPDisplaysDataType -xml') cat xml ;;\n"
                                         "esac\n");
        chmod("bin/system_profiler", 0700);
        WriteFile("text", "Graphics:\n  100% fast");
        // The old path stays behind the new directory, since the script itself needs sleep and
        // cat.
        setenv("PATH", (Absolute("bin") + ":" + mPath).c_str(), 1);
    }
    // One test points PATH at a directory that does not exist, and later tests still need their
    // commands.
    ~SystemInformation() override { setenv("PATH", mPath.c_str(), 1); }

    // Members are initialized before the constructor's body runs, so this is the path as it was
    // before the change.
    const std::string mPath = std::getenv("PATH");
    LogCapture mLog{"#L #G #M"};
    SystemInfo mInfo;
};

TEST_F(SystemInformation, GathersLogsAndPublishesTheMachinesFigures) {
    // The entity must be decoded and both blanks must survive.
    WriteFile("xml", Profile("<key>sppci_model</key><string>Pixel &amp;  Co</string>" + Memory("512 MB") +
                             "<key>spdisplays_efi-version</key><string>01.00</string>"));
    EXPECT_STREQ(SystemInfo::GetStepName(SystemInfo::GetInstance().GetStep()), "Idle");

    WriteFile("hold");
    // Gathering blocks until the script ends, so it runs on a thread of its own while this one
    // watches the step.
    std::thread gatherer([&] { mInfo.Gather(false); });
    // EXPECT and not ASSERT: leaving here would destroy a thread that was not joined, which ends
    // the whole program.
    EXPECT_TRUE(Eventually([&] { return mInfo.GetStep() == 5; }));
    EXPECT_STREQ(SystemInfo::GetStepName(mInfo.GetStep()), "CachingData");
    EXPECT_FALSE(mInfo.IsGathered());
    std::remove("hold");
    EXPECT_TRUE(Eventually([&] { return mInfo.IsGathered(); }));
    SystemInfo::PairList pairs = {{"Earlier", "stays"}};
    // Publishes before the join on purpose, since IsGathered alone must be enough to read the
    // figures. The new pairs go behind those already in the list.
    mInfo.Publish(pairs);
    gatherer.join();

    const std::string release = Ask("uname -r | grep -oE '^[0-9]+[.][0-9]+[.][0-9]+'");
    const std::string cores = Ask("grep -c ^processor /proc/cpuinfo");
    const std::string name = Ask("sed -n 's/^model name.*: //p' /proc/cpuinfo");
    const std::string memory = Ask("echo $(($(getconf _PHYS_PAGES) * $(getconf PAGESIZE)))");
    // The speed is measured, so it is only held to a plausible range and then expected to read the
    // same everywhere.
    const std::string speed = std::to_string(mInfo.GetCpuMHz());
    EXPECT_TRUE(mInfo.GetCpuMHz() > 100 && mInfo.GetCpuMHz() < 20'000) << speed;
    EXPECT_EQ(pairs, (SystemInfo::PairList{{"Earlier", "stays"},
                                           {"OSVersion", "MacOSX Version " + release},
                                           {"CPUFrequency", speed},
                                           {"NumberOfSystemCores", cores},
                                           {"ProcessorName", name},
                                           {"PhysicalMemory", memory},
                                           {"DisplayInfo", "Graphics:\n  100% fast"},
                                           {"VideoMemory", "536870912"}}));
    // The lines come in the order of the steps. The percent sign in the display text must be
    // logged as text and not taken for a format.
    EXPECT_EQ(mLog.TakeLines(), (std::vector<std::string>{
                                    "ALWAYS DBG OS Version String: MacOSX Version " + release + "\n",
                                    "ALWAYS DBG Measured processor speed: " + speed + "\n",
                                    "ALWAYS DBG CPU: " + name + " (" + cores + " core)\n",
                                    "ALWAYS DBG Display info: Graphics:\n  100% fast\n",
                                    "ALWAYS DBG Physical memory: " + memory + "\n",
                                }));
    EXPECT_STREQ(mInfo.GetDisplayModel(), "Pixel &  Co");
    EXPECT_STREQ(mInfo.GetEFIVersion(), "01.00");
    EXPECT_EQ(mInfo.GetStep(), SystemInfo::GetFinalStep());
    EXPECT_STREQ(SystemInfo::GetStepName(6), "Complete");
    EXPECT_STREQ(SystemInfo::GetStepName(7), "Unknown");

    // The old "extra" must be cleared, or "stale" would appear at the end of the joined text.
    SystemInfo::OSDescription system{.name = "", .version = "", .patch = "", .extra = "stale"};
    EXPECT_TRUE(SystemInfo::GetOSDescription(system));
    EXPECT_EQ(system.name + " " + system.version + "." + system.patch + system.extra, "Mac " + release);
}

TEST_F(SystemInformation, VideoMemoryFollowsTheLastProfileThatNamedAnAdapter) {
    // The steps share one object, so each starts from the figure before it. 8192 MB is 2^33 bytes
    // and stops at the largest uint32, a negative size gives 0, and 2048 MB is exactly 2^31.
    // Empty, broken or adapterless profiles then keep that figure. The last profile names an
    // adapter without a usable size, which sets it back to 0.
    const std::pair<std::string, uint32> steps[] = {
        {Profile(Memory("shared")), 0},
        {Profile(Memory("8192 MB")), 0xFFFFFFFF},
        {Profile(Memory("-1 MB")), 0},
        {Profile(Memory("2048 MB")), 0x80000000},
        {"", 0x80000000},
        {Profile(Memory("1 MB")).substr(0, 600), 0x80000000},
        {"<plist><dict/></plist>", 0x80000000},
        {"<plist><array><dict><string>SPDisplaysDataType</string><key>_items</key></dict></array></plist>",
         0x80000000},
        {"<plist><array><dict><string>SPDisplaysDataType</string><key>_items</key><array/></dict></array></"
         "plist>",
         0x80000000},
        {Profile("<key>spdisplays_vram</key><integer>5</integer>"), 0},
    };
    for (const auto& [xml, bytes] : steps) {
        WriteFile("xml", xml);
        mInfo.Gather(true);
        EXPECT_EQ(mInfo.GetVideoMemory(), bytes) << xml;
    }
    // The step goes on counting from one gathering to the next: ten profiles of six steps make 60.
    EXPECT_EQ(mInfo.GetStep(), 6 * std::size(steps));
}

TEST_F(SystemInformation, LongTextsAreCutAndAMissingProfilerGivesNone) {
    WriteFile("text", std::string(100'000, 't'));
    // 1022 letters and a two-byte character are 1024 bytes. A cut at 1023 would leave half a
    // character, so the model must end after the letters.
    WriteFile("xml",
              Profile("<key>sppci_model</key><string>" + std::string(1022, 'm') + "\xC3\xA9</string>"));
    mInfo.GetDisplayInfo();
    SystemInfo::PairList pairs;
    SystemInfo::AddPair(pairs, "Text", mInfo.GetDisplayText());
    EXPECT_EQ(std::string(mInfo.GetDisplayText()).size(), 100'000);
    // The pair is cut to 16383 bytes, while the display text itself keeps its full length.
    EXPECT_EQ(pairs.back().second.size(), 16383);
    EXPECT_EQ(mInfo.GetDisplayModel(), std::string(1022, 'm'));

    setenv("PATH", "/nonexistent", 1);
    // Without a profiler the gathering still finishes, and the long text from before is replaced
    // by an empty one.
    mInfo.Gather(false);
    EXPECT_TRUE(mInfo.IsGathered());
    EXPECT_STREQ(mInfo.GetDisplayText(), "");
}

} // namespace
} // namespace Zorv
