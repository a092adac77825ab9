#include "Fixtures.h"
#include "ZorvFileSystem/FileOperations/FileUtilities.h"
#include "ZorvFileSystem/FileProvision/Iterators/FileIterator.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"
#include "ZorvPlatform/Descriptor.h"

#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Zorv::File {
namespace {

namespace fs = std::filesystem;
using namespace Testing;
using testing::UnorderedElementsAre;
using testing::UnorderedElementsAreArray;

constexpr IteratorFlags kOrders[] = {kIterateBreadthFirst, kIterateDepthFirst};

void WriteFiles(const Names& paths) {
    for (const std::string& path : paths)
        WriteFile(path, "x");
}

Names List(const char* pattern, IteratorFlags flags = 0) {
    return Drain<FileIterator>(*CreateFileIterator(pattern, flags), &FileIterator::GetFullFileName);
}

Names Walk(const char* path, const char* pattern, IteratorFlags flags) {
    return Drain(*CreateRecursiveFileIterator(path, pattern, flags), &FileIterator::GetRelativePath);
}

TEST(FileIterators, ListTheDiskEvenWithoutProviders) {
    const ProviderScope none{};
    WriteFiles({"d/a.ini", "d/a.inibin", "d/b.txt", "d/.hidden", "d/sub/c", "top"});
    EXPECT_THAT(List("d\\\\*"), UnorderedElementsAre("d/a.ini", "d/a.inibin", "d/b.txt", "d/sub/"));
    EXPECT_EQ(List("d/*", kIterateDirectoriesOnly), Names{"d/sub/"});
    EXPECT_EQ(List("t?p"), Names{"top"});
    EXPECT_EQ(List("/pro[c]"), Names{"/proc/"});
    EXPECT_EQ(List("missing/*"), Names{});

    Names names = {"kept"};
    ListMatchingFilesAndCompiled("d/*.ini", names);
    EXPECT_EQ(names, (Names{"kept", "a.ini", "a.inibin"}));
}

TEST(FileIterators, ReadOnlyMeansThatTheOwnerMayNotWrite) {
    WriteFile("f");
    for (const auto& [mode, readOnly] : {std::pair(0644, false), {0200, false}, {0444, true}, {0066, true}}) {
        std_chmod("f", mode);
        EXPECT_EQ(CreateFileIterator("f", 0)->IsReadOnly(), readOnly) << std::oct << mode;
    }
}

TEST(FileIterators, ListProvidersInOrderAndWalkIntoArchives) {
    WriteFiles({"d/both", "d/packed/deep/f"});
    RunCommand("zip -q a.zip d/both d/packed/deep/f && rm -r d/packed");
    ZipFileProvider zip;
    ASSERT_TRUE(zip.MountArchive("a.zip"));
    {
        const ProviderScope scope{Disk(), &zip};
        EXPECT_EQ(List("d/*"), (Names{"d/both", "d/both", "d/packed/"}));
    }
    const ProviderScope scope{&zip, Disk()};
    EXPECT_EQ(List("d/*"), (Names{"d/both", "d/packed/", "d/both"}));
    EXPECT_EQ(List("d/*", kIterateLooseFilesOnly), Names{"d/both"});

    // An archive lists in a known order, so the walks can be told exactly.
    for (const IteratorFlags order : {0, 1, 3})
        EXPECT_EQ(Walk("d", "*", order), (Names{"both", "packed/", "both", "packed/deep/", "packed/deep/f"}));
    EXPECT_EQ(Walk("d", "*", 2), (Names{"both", "packed/deep/f", "packed/deep/", "packed/", "both"}));
}

TEST(FileIterators, WalksGoLevelByLevelOrContentsFirst) {
    WriteFiles({"t/a/x", "t/a/b/y", "t/c", "t/e/f/g/z"});
    fs::create_directory("t/void");
    const Names all = {"a/", "a/x", "a/b/", "a/b/y", "c", "e/", "e/f/", "e/f/g/", "e/f/g/z", "void/"};

    const Names byLevel = Walk("t", "*", kIterateBreadthFirst);
    EXPECT_THAT(byLevel, UnorderedElementsAreArray(all));
    const auto depth = [](const std::string& path) { return std::count(path.begin(), path.end() - 1, '/'); };
    EXPECT_TRUE(std::ranges::is_sorted(byLevel, {}, depth));

    const Names contentsFirst = Walk("t", "*", kIterateDepthFirst);
    EXPECT_THAT(contentsFirst, UnorderedElementsAreArray(all));
    for (auto entry = contentsFirst.begin(); entry != contentsFirst.end(); ++entry)
        EXPECT_THAT(Names(entry + 1, contentsFirst.end()), Each(Not(testing::StartsWith(*entry))));
}

TEST(FileIterators, WalksFilterAndKnowTheirPaths) {
    WriteFiles({"t/dir/sub/name.TXT", "t/dir/other.bin", "t/odd.txt/f"});
    for (const IteratorFlags order : kOrders) {
        const IteratorFlags directories = order | kIterateDirectoriesOnly;
        EXPECT_THAT(Walk("t", "*.txt", order), UnorderedElementsAre("dir/sub/name.TXT", "odd.txt/"));
        EXPECT_THAT(Walk("t", "*", directories), UnorderedElementsAre("dir/", "dir/sub/", "odd.txt/"));
        EXPECT_EQ(Walk("t", "*.txt", directories), Names{"odd.txt/"});
        EXPECT_EQ(Walk("missing", "*", order), Names{});

        const auto found = CreateRecursiveFileIterator(".\\t", "name.*", order);
        ASSERT_TRUE(found->HasFile());
        EXPECT_STREQ(found->GetBasePath(), "./t");
        EXPECT_STREQ(found->GetCurrentPath(), "./t/dir/sub");
        EXPECT_STREQ(found->GetFullFileName(), "./t/dir/sub/name.TXT");
        found->Advance();
        EXPECT_DEATH(found->Advance(), "Expression: HasFile\\(\\)");
    }
    const auto empty = CreateRecursiveFileIterator(nullptr, "*", 0);
    EXPECT_FALSE(empty->HasFile());
    EXPECT_DEATH(empty->GetBasePath(), "GetBasePath");
}

TEST(FileIterators, WalksTakeNamesLiterallyAndEndOnACycle) {
    WriteFiles({"t[0]/a[1]/x", "t[0]/a1/y", "t[0]/a*/z", "t0/decoy", "outside/w"});
    fs::create_directory_symlink("..", "t[0]/a1/up");
    fs::create_directory_symlink(".", "t[0]/a1/self");
    fs::create_directory_symlink("../outside", "t[0]/out");
    fs::create_directory_symlink("../t[0]", "outside/back");
    for (const IteratorFlags order : kOrders) {
        EXPECT_THAT(Walk("t[0]", "*", order),
                    UnorderedElementsAreArray(Names{"a[1]/", "a[1]/x", "a1/", "a1/y", "a1/up/", "a1/self/",
                                                    "a*/", "a*/z", "out/", "out/w", "out/back/"}));
    }
}

TEST(DeleteDirectoryTree, RemovesAllInsideAndNothingOutside) {
    WriteFiles(
        {"t*/.dot/.file", "t*/a[1]/f", "t*/back\\slash", "t*/locked", "t-sibling/keep", "outside/keep"});
    std_chmod("t*/locked", 0444);
    std_chmod("outside/keep", 0400);
    fs::create_directory_symlink("../outside", "t*/folder-link");
    fs::create_symlink("../outside/keep", "t*/file-link");
    fs::create_symlink("nowhere", "t*/dangling");
    fs::create_directory_symlink("outside", "root-link");

    for (const char* path : {"t*", "root-link/", "outside/keep", "missing"})
        EXPECT_TRUE(DeleteDirectoryTree(path)) << path;
    EXPECT_THAT(Walk("", "*", 0),
                UnorderedElementsAre("t-sibling/", "t-sibling/keep", "outside/", "outside/keep"));
    EXPECT_EQ(PermissionsOf("outside/keep"), 0400u);
}

TEST(DeleteDirectoryTree, LeavesWhatIsNotADirectory) {
    WriteFile("file", "kept");
    mkfifo("fifo", 0600);
    const Platform::UniqueDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = "socket"};
    ASSERT_EQ(bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Links first, while what they lead to is still there.
    Names kinds = {"file-link", "socket-link", "dangling", "file", "fifo", "socket"};
    fs::create_symlink("file", "file-link");
    fs::create_symlink("socket", "socket-link");
    fs::create_symlink("nowhere", "dangling");
    // Made as nodes only: nothing here opens a device.
    const bool devices = mknod("char-device", S_IFCHR | 0600, makedev(1, 3)) == 0 &&
                         mknod("block-device", S_IFBLK | 0600, makedev(7, 0)) == 0;
    if (devices)
        kinds.insert(kinds.end(), {"char-device", "block-device"});

    for (const std::string& kind : kinds) {
        struct stat before {};
        ASSERT_EQ(lstat(kind.c_str(), &before), 0) << kind;
        EXPECT_TRUE(DeleteDirectoryTree(kind.c_str())) << kind;
        struct stat after {};
        EXPECT_EQ(lstat(kind.c_str(), &after), 0) << kind;
        EXPECT_EQ(after.st_ino, before.st_ino) << kind;
    }
    EXPECT_EQ(ReadFile("file"), "kept");
    if (!devices)
        GTEST_SKIP() << "Devices were not tried: only root may make their nodes";
}

TEST(DeleteDirectoryTree, RefusesAPathThatEndsInDotOrDotDot) {
    const std::string scratch = fs::current_path();
    // Run from inside the tree, so that "." and ".." name directories of this test alone.
    for (const char* path :
         {".", "./", ".//", "././", "sub/..", "sub/../", "sub/./..", "..", "../", "../t/."}) {
        WriteFiles({"top/keep", "top/t/f", "top/t/sub/g"});
        fs::current_path("top/t");
        EXPECT_FALSE(DeleteDirectoryTree(path)) << path;
        fs::current_path(scratch);
        EXPECT_THAT(Walk("top", "*", 0), UnorderedElementsAre("keep", "t/", "t/f", "t/sub/", "t/sub/g"))
            << path;
    }
}

TEST(DeleteDirectoryTree, LeavesEveryDirectoryWhenAFileWillNotGo) {
    InChildProcess([] {
        DropPrivileges();
        // A directory whose files cannot be deleted, one that cannot even be read, and an empty one that
        // cannot be read, among others that go. It is tried where the listing gives it first, and where it
        // gives it last, since file systems list in different orders.
        for (const auto& [mode, hasFile] : {std::pair(0555, true), {0, true}, {0, false}}) {
            for (const bool first : {true, false}) {
                WriteFiles({"t/0/f", "t/1/f", "t/2/f", "t/3/f", "t/4/f"});
                Names listed;
                for (const auto& entry : fs::directory_iterator("t"))
                    listed.push_back(entry.path().filename());
                const std::string stuck = first ? listed.front() : listed.back();
                if (!hasFile)
                    fs::remove("t/" + stuck + "/f");
                std_chmod(("t/" + stuck).c_str(), mode);
                const std::string row = std::to_string(mode) + (hasFile ? " " : " empty ") + stuck;

                EXPECT_FALSE(DeleteDirectoryTree("t")) << row;
                std_chmod(("t/" + stuck).c_str(), 0755);
                Names left;
                for (const std::string& name : listed)
                    left.push_back(name + "/");
                if (hasFile)
                    left.push_back(stuck + "/f");
                EXPECT_THAT(Walk("t", "*", 0), UnorderedElementsAreArray(left)) << row;
                EXPECT_TRUE(DeleteDirectoryTree("t")) << row;
            }
        }
    });
}

TEST(DeleteDirectoryTree, DeletesAllElseBesideADirectoryThatCanBeListedButNotEntered) {
    InChildProcess([] {
        DropPrivileges();
        // A directory that may be read but not searched lets the walk list it, but not come back up through
        // its "..". It is tried at each level of the tree, as the first and as the last that its level lists,
        // with what it holds, which has to stay, and empty, when it goes too.
        const Names files = {"t/f",     "t/a/f",   "t/b/f",     "t/c/f",     "t/b/a/f",
                             "t/b/b/f", "t/b/c/f", "t/b/b/a/f", "t/b/b/b/f", "t/b/b/c/f"};
        for (const std::string level : {"t", "t/b", "t/b/b"}) {
            for (const bool first : {true, false}) {
                for (const bool empty : {false, true}) {
                    WriteFiles(files);
                    Names listed;
                    for (const auto& entry : fs::directory_iterator(level))
                        if (entry.is_directory())
                            listed.push_back(entry.path().filename());
                    const std::string stuck = level + "/" + (first ? listed.front() : listed.back());
                    if (empty) {
                        fs::remove_all(stuck);
                        fs::create_directory(stuck);
                    }
                    const Names before = Walk("t", "*", 0);
                    std_chmod(stuck.c_str(), 0600);
                    const std::string row = stuck + (empty ? " empty" : "");

                    EXPECT_EQ(DeleteDirectoryTree("t"), empty) << row;
                    std::error_code ignored;
                    fs::permissions(stuck, fs::perms::owner_all, ignored);
                    Names left;
                    const std::string inside = stuck.substr(2) + "/";
                    for (const std::string& name : before)
                        if (!empty && (name.ends_with('/') || name.starts_with(inside)))
                            left.push_back(name);
                    EXPECT_THAT(fs::exists("t") ? Walk("t", "*", 0) : Names{},
                                UnorderedElementsAreArray(left))
                        << row;
                    fs::remove_all("t");
                }
            }
        }
    });
}

TEST(DeleteDirectoryTree, NeverLeavesTheTreeOnTheWayBackFromADirectoryThatCannotBeEntered) {
    InChildProcess([] {
        DropPrivileges();
        // The way back up from such a directory goes from the root down again. Another process waits until
        // the walk opens it, moves its parent away and puts another in that place, with directories of the
        // names that the walk is still to visit: a walk that went on in that one would delete its files. The
        // directory holds many files, each of which the walk tries in vain, which gives the other process
        // time to act.
        constexpr int kRounds = 8;
        for (int round = 0; round < kRounds; ++round) {
            const std::string name = "x" + std::to_string(round);
            Names decoys;
            for (int i = 0; i < 8; ++i) {
                decoys.push_back("d" + std::to_string(i));
                WriteFile("t/a/" + decoys.back() + "/f");
            }
            for (int file = 0; file < 2'000; ++file)
                WriteFile("t/a/" + name + "/" + std::to_string(file));
            std_chmod(("t/a/" + name).c_str(), 0600);

            const Platform::UniqueDescriptor opens(inotify_init1(IN_CLOEXEC));
            ASSERT_GE(inotify_add_watch(opens.Get(), ("t/a/" + name).c_str(), IN_OPEN), 0);
            const pid_t other = fork();
            ASSERT_NE(other, -1);
            if (other == 0) {
                pollfd ready{.fd = opens.Get(), .events = POLLIN, .revents = 0};
                if (poll(&ready, 1, kPatienceMs) != 1 || rename("t/a", "moved") != 0)
                    _exit(1);
                for (const std::string& decoy : decoys)
                    WriteFile("t/a/" + decoy + "/keep");
                _exit(0);
            }
            EXPECT_FALSE(DeleteDirectoryTree("t")) << round;
            ASSERT_EQ(waitpid(other, nullptr, 0), other);
            for (const std::string& decoy : decoys)
                EXPECT_TRUE(!fs::exists("moved") || fs::exists("t/a/" + decoy + "/keep"))
                    << decoy << ", " << round;
            std::error_code ignored;
            fs::permissions("moved/" + name, fs::perms::owner_all, ignored);
            fs::permissions("t/a/" + name, fs::perms::owner_all, ignored);
            fs::remove_all("t");
            fs::remove_all("moved");
        }
    });
}

/// Makes `root` with a chain of `depth` directories below it, and a file in every hundredth, never naming
/// more than one level at a time, since the whole path is far longer than the system takes.
void MakeDeepTree(const char* root, int depth) {
    ASSERT_EQ(mkdir(root, 0755), 0);
    Platform::UniqueDescriptor level(open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < depth; ++i) {
        if (i % 100 == 99) {
            ASSERT_TRUE(
                Platform::UniqueDescriptor(openat(level.Get(), "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0644)));
        }
        ASSERT_EQ(mkdirat(level.Get(), "d", 0755), 0);
        level = Platform::UniqueDescriptor(openat(level.Get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(level);
    }
}

TEST(DeleteDirectoryTree, DeletesATreeOfAnyDepthWithFewDescriptorsAndALittleStack) {
    InChildProcess([] {
        constexpr rlimit kFewDescriptors = {64, 64};
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &kFewDescriptors), 0);
        WriteFile("beside/keep");
        for (const int depth : {100, 8'000}) {
            MakeDeepTree("t", depth);
            // The walk runs on a thread with a small stack of its own.
            pthread_attr_t attributes;
            pthread_attr_init(&attributes);
            pthread_attr_setstacksize(&attributes, std::size_t{1} << 20);
            pthread_t thread;
            bool deleted = false;
            const auto run = [](void* result) -> void* {
                *static_cast<bool*>(result) = DeleteDirectoryTree("t");
                return nullptr;
            };
            ASSERT_EQ(pthread_create(&thread, &attributes, run, &deleted), 0);
            pthread_join(thread, nullptr);
            pthread_attr_destroy(&attributes);
            EXPECT_TRUE(deleted) << depth;
            EXPECT_FALSE(fs::exists("t")) << depth;
        }
        EXPECT_TRUE(fs::exists("beside/keep"));
    });
}

/// Makes `root` with three levels of seven directories below it, and a file in each of the last level.
void MakeWideTree(const std::string& root) {
    const std::string names = "abcdefg";
    for (const char a : names)
        for (const char b : names)
            for (const char c : names)
                WriteFile(root + "/" + a + "/" + b + "/" + c + "/f");
}

TEST(DeleteDirectoryTree, TwoDeletersAtOnceBothRemoveTheWholeTree) {
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        MakeWideTree("t");
        int gate[2];
        ASSERT_EQ(pipe2(gate, O_CLOEXEC), 0);
        pid_t deleters[2];
        for (pid_t& deleter : deleters) {
            deleter = fork();
            ASSERT_NE(deleter, -1);
            if (deleter == 0) {
                // Both start when the gate closes.
                close(gate[1]);
                char ignored;
                _exit(read(gate[0], &ignored, 1) == 0 && DeleteDirectoryTree("t") ? 0 : 1);
            }
        }
        close(gate[0]);
        close(gate[1]);
        for (const pid_t deleter : deleters) {
            int status = -1;
            ASSERT_EQ(waitpid(deleter, &status, 0), deleter);
            EXPECT_EQ(status, 0) << "round " << round;
        }
        EXPECT_FALSE(fs::exists("t")) << "round " << round;
        fs::remove_all("t");
    }
}

TEST(DeleteDirectoryTree, NeverLeavesTheTreeForADirectoryMovedOrALinkPutInItsPlace) {
    // Another process waits until the walk deletes something in the watched directories, and then either
    // puts a link to outside in the place of a directory that the walk has listed but not yet entered, or
    // moves the directory that the walk is in to outside. Outside holds directories of the same names as
    // those in the tree: a walk that followed the link, or came back up the wrong way, would go on in them.
    // The names change each round, so that the listing, in whatever order it comes, puts the directory that
    // is acted on among the others.
    enum class Act { LinkInPlace, MoveAway };
    constexpr int kRounds = 8;
    for (const Act act : {Act::LinkInPlace, Act::MoveAway}) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string name = "x" + std::to_string(round);
            Names decoys;
            for (int i = 0; i < 8; ++i) {
                decoys.push_back("d" + std::to_string(i));
                if (i == 4)
                    WriteFile("t/a/" + name + "/f");
                for (int file = 0; file < 40; ++file)
                    WriteFile("t/a/" + decoys.back() + "/" + std::to_string(file));
                WriteFile("outside/" + decoys.back() + "/keep");
            }
            for (int file = 0; file < 40; ++file)
                WriteFile("t/a/" + name + "/" + std::to_string(file));

            const Platform::UniqueDescriptor changes(inotify_init1(IN_CLOEXEC));
            for (const std::string& watched : act == Act::MoveAway ? Names{name} : decoys)
                ASSERT_GE(inotify_add_watch(changes.Get(), ("t/a/" + watched).c_str(), IN_DELETE), 0);
            const pid_t other = fork();
            ASSERT_NE(other, -1);
            if (other == 0) {
                pollfd ready{.fd = changes.Get(), .events = POLLIN, .revents = 0};
                if (poll(&ready, 1, kPatienceMs) != 1)
                    _exit(1);
                const std::string inTree = "t/a/" + name;
                if (rename(inTree.c_str(), ("outside/" + name).c_str()) == 0 && act == Act::LinkInPlace)
                    symlink("../../outside", inTree.c_str());
                _exit(0);
            }
            DeleteDirectoryTree("t");
            // On a busy machine the other process may come too late to act, when the tree is gone: then the
            // round shows nothing, but it fails nothing either.
            ASSERT_EQ(waitpid(other, nullptr, 0), other);
            const std::string row =
                std::to_string(static_cast<int>(act)) + " in round " + std::to_string(round);
            for (const std::string& decoy : decoys)
                EXPECT_TRUE(fs::exists("outside/" + decoy + "/keep")) << decoy << ", " << row;
            fs::remove_all("t");
            fs::remove_all("outside");
        }
    }
}

} // namespace
} // namespace Zorv::File
