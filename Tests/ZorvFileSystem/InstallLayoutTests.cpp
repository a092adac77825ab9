#include "ZorvFileSystem/InstallLayout.h"

#include "Support/Files.h"
#include "Support/Processes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Zorv {
namespace {

namespace fs = std::filesystem;
using namespace Testing;

/// The layout is fixed once for a process, so each case gets its own.
void RunIn(const std::string& directory, const std::function<void()>& body) {
    InChildProcess([&] {
        DropPrivileges();
        fs::create_directories(directory);
        fs::current_path(directory);
        body();
    });
}

TEST(InstallLayout, TheStrictlyHighestScoreWins) {
    const struct {
        std::string directory;
        std::vector<std::string> files;
        InstallLayout layout;
    } cases[] = {
        {"plain", {}, InstallLayout::Unknown},
        {"Wenz/a", {}, InstallLayout::PatchDeployment},
        {"ZorvDev", {}, InstallLayout::DeveloperTree},
        {"zorvdev", {}, InstallLayout::Unknown},
        {"WENZ/ZorvDev", {}, InstallLayout::Unknown},
        {"WENZ/ZorvDev", {"SourceCode/x"}, InstallLayout::DeveloperTree},
        {"game", {"../PartnerLauncher", "../release.manifest"}, InstallLayout::Partner},
        {"game", {"GameData.zip", "LocaleData.zip"}, InstallLayout::Unknown},
        {"game", {"GameData.zip", "../PartnerGame/x", "PatchData/x"}, InstallLayout::Partner},
        // Ties that any other weight of a marker found would break.
        {"Releases/Deploy/x", {"SourceAssets/x"}, InstallLayout::Unknown},
        {"Deploy", {"PatchData/x", "SourceCode/x", "BuildOutput/x", "DesignDocs/x"}, InstallLayout::Unknown},
        {"Releases/game",
         {"../package.manifest", "DevTools/AssetBuilder", "DevTools/Exporters/x"},
         InstallLayout::Unknown},
        {"ZorvDev", {"../PartnerLauncher"}, InstallLayout::Unknown},
        {"WENZ", {"../PartnerClient/x", "../PartnerServices/x"}, InstallLayout::Unknown},
        {"WENZ",
         {"../release.manifest", "../package.manifest", "../libPartnerServices.so", "../PartnerGame/x",
          "GameData.zip", "LocaleData.zip"},
         InstallLayout::Unknown},
        // The developer tools' folder with the two markers that count only inside it.
        {"game",
         {"DevTools/AssetBuilder", "DevTools/Exporters/x", "PatchData/x"},
         InstallLayout::DeveloperTree},
    };
    int number = 0;
    for (const auto& expected : cases) {
        const std::string directory = std::to_string(++number) + "/" + expected.directory;
        fs::create_directories(directory);
        for (const std::string& file : expected.files)
            WriteFile(directory + "/" + file);
        EXPECT_EQ(DetectInstallLayout(directory), expected.layout) << directory;
    }
}

TEST(InstallLayout, OnlyAPatchDeploymentIsCutInFrontOfItsTree) {
    const std::pair<const char*, const char*> cases[] = {{"/x//WENZ\\a/b", "/x"},
                                                         {"/x/WENZ/y/WENZ", "/x/WENZ/y"},
                                                         {"/x/WENZextra", "/x/WENZextra"},
                                                         {"/x/wenz/a", "/x/wenz/a"}};
    for (const auto& [directory, base] : cases) {
        EXPECT_EQ(BaseDirectoryOf(directory, InstallLayout::PatchDeployment), base);
        EXPECT_EQ(BaseDirectoryOf(directory, InstallLayout::Partner), directory);
    }

    char path[] = "\\\\host\\/a//b/";
    EXPECT_EQ(NormalizePath(path, path, true), 10u);
    EXPECT_STREQ(path, "//host/a/b");
}

TEST(InstallLayout, FoldersAreCreatedBelowTheFirstBase) {
    const std::string base = Absolute("x");
    RunIn("x/WENZ/a/b", [&] {
        EXPECT_EQ(GetBaseDirectory(), base);
        fs::current_path("/");
        EXPECT_EQ(GetLogDirectory("t"), base + "/Logs/t/");
        EXPECT_EQ(GetConfigDirectory(), base + "/Config/");
        EXPECT_EQ(GetScreenshotDirectory(), base + "/Screenshots/");

        testing::internal::CaptureStdout();
        const std::string root = GetLogDirectory("");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Invalid log type!\n\n");
        EXPECT_EQ(root, base + "/Logs/");
    });
    EXPECT_EQ(PermissionsOf("x/Logs/t"), 0777u);
}

TEST(InstallLayout, FallbacksWhereNothingCanBeWritten) {
    const auto expectFallbacks = [] {
        EXPECT_EQ(GetLogDirectory("t"), "");
        EXPECT_EQ(GetScreenshotDirectory(), "");
        EXPECT_EQ(GetConfigDirectory(), "DATA/CFG/");
    };
    RunIn("locked", [&] {
        fs::permissions(".", fs::perms(0555));
        expectFallbacks();
    });
    RunIn("gone", [&] {
        fs::remove("../gone");
        expectFallbacks();
    });
    RunIn("ZorvDev", [] { EXPECT_EQ(GetConfigDirectory(), "DATA/CFG/"); });
    EXPECT_EQ(CountEntries("ZorvDev"), 0);
}

} // namespace
} // namespace Zorv
