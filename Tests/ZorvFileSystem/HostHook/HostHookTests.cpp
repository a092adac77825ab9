#include "Support/Files.h"
#include "Support/Processes.h"
#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvFileSystem/FileOperations/FileUtilities.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"

#include <gtest/gtest.h>

namespace {

int gHookRuns = 0;

} // namespace

/// A host that ships nothing but an archive.
void RegisterRequiredFileProviders() {
    ++gHookRuns;
    Zorv::File::RegisterFileProvider(Zorv::File::ZipFileProvider::GetInstance());
    EXPECT_TRUE(Zorv::File::MountArchive("game.zip"));
}

namespace Zorv::File {
namespace {

TEST(HostHook, ReplacesTheLibrarysAndRunsOnce) {
    Testing::WriteFile("packed.txt", "text");
    Testing::WriteFile("loose.txt", "text");
    Testing::RunCommand("zip -qm game.zip packed.txt");

    std::vector<std::string> names;
    ListMatchingFiles("*.txt", names);
    EXPECT_EQ(names, std::vector<std::string>{"loose.txt"});
    EXPECT_EQ(gHookRuns, 0) << "A listing does not register";

    EXPECT_EQ(Access("packed.txt", kAccessRead), 0);
    EXPECT_EQ(Access("loose.txt", kAccessRead), -1);
    EXPECT_EQ(gHookRuns, 1);
}

} // namespace
} // namespace Zorv::File
