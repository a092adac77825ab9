/*
 * Checks how the zip reader lists entries, serves their content and treats archives that are
 * damaged, overfull or odd. Tests build archive bytes, patch single fields or run other tools'
 * writers, then mount the result. The reader has two ways to its list: the central directory, if a
 * search from the end of the file finds the end record, and otherwise a walk along the local
 * headers. Many expected counts are chosen to tell the two ways apart. ArchiveOf gives each file
 * its own name as content, so what is read shows which entry was served.
 */
#include "Fixtures.h"
#include "Support/Allocations.h"
#include "Support/ZipBuilder.h"
#include "ZorvFileSystem/FileProvision/Zip/ZipFileProvider.h"

#include <filesystem>
#include <map>

namespace Zorv::File {
namespace {

using namespace Testing;

// Fields of the end record, by their distance from the end of an archive without a comment.
constexpr std::size_t kDiskField = 18;
// The record is 22 bytes long, so this count at its byte 8 lies 22 - 8 = 14 bytes from the end.
// Patches that use these distances on the whole archive must come before WithComment adds text
// behind the record.
constexpr std::size_t kDiskEntriesField = 14;
constexpr std::size_t kTotalEntriesField = 12;
constexpr std::size_t kDirectorySizeField = 10;
constexpr std::size_t kDirectoryOffsetField = 6;

/// An archive in which each file holds its own name.
std::string ArchiveOf(const Names& names) {
    ZipBuilder builder;
    for (const std::string& name : names)
        builder.Add(ZipItem::Stored(name, name.ends_with('/') ? "" : name));
    return builder.Build();
}

/// The archive, whose end record has no comment yet, with that comment.
std::string WithComment(const std::string& archive, const std::string& comment) {
    // The last two bytes of the record hold the comment's length, which has to agree with the text
    // added here and fit in 16 bits.
    return Patched(archive, archive.size() - 2, static_cast<uint16>(comment.size())) + comment;
}

// The tests use 377 and 378 to stand on either side of the search's reach: a record that starts 22
// + 377 = 399 bytes before the end is found, and one at 400 is not.
std::string WithComment(const std::string& archive, std::size_t length) {
    return WithComment(archive, std::string(length, 'c'));
}

/// An archive of `count` files named by their numbers, from 0.
std::string NumberedArchive(int count) {
    Names names;
    for (int i = 0; i < count; ++i)
        names.push_back(std::to_string(i));
    return ArchiveOf(names);
}

// Holds one provider per test, to which each Mount adds another archive under a new file name, so
// the archives mounted earlier keep their files.
class Zip : public testing::Test {
protected:
    void Mount(const std::string& bytes) {
        const std::string path = std::to_string(++mMounted) + ".zip";
        WriteFile(path, bytes);
        ASSERT_TRUE(mZip.MountArchive(path.c_str()));
    }

    std::optional<std::string> Read(const std::string& name) {
        return ContentOf(mZip.Open(name.c_str(), "rb"));
    }

    Names List(const char* pattern, IteratorFlags flags = 0) {
        // The iterator is dereferenced at once, so patterns and flags for which CreateIterator
        // returns null have to be tested on mZip directly.
        return Drain(*std::unique_ptr<FileIteratorBase>(mZip.CreateIterator(pattern, flags)));
    }

    ZipFileProvider mZip;

private:
    int mMounted = 0;
};

TEST_F(Zip, ReadsWhatOtherToolsWrote) {
    std::map<std::string, std::string> files = {{"tree/noise.bin", RandomBytes(300'000)},
                                                {"tree/deep/er/text", RandomBytes(1'000'000, 4)},
                                                {"tree/zeros", std::string(3'000'000, '\0')},
                                                {"tree/Caf\xC3\xA9 menu.txt", "soup"}};
    // The checksum is worked out in blocks of 64 bytes and a rest.
    for (const std::size_t size : {1, 63, 64, 65, 127, 128, 129, 191, 192, 4097})
        files["tree/" + std::to_string(size)] = RandomBytes(size, 16);
    for (const auto& [name, content] : files)
        WriteFile(name, content);
    // The arguments are the compression method, 8 to deflate or 0 to store, and the length of the
    // archive's comment. The comments on the entries lengthen the directory's records, so a reader
    // that did not step over them would miss the next record.
    WriteFile("pack.py", R"(
import pathlib, sys, zipfile
with zipfile.ZipFile("a.zip", "w", int(sys.argv[1])) as archive:
    archive.comment = b"c" * int(sys.argv[2])
    for path in pathlib.Path("tree").rglob("*"):
        archive.write(path)
    for info in archive.infolist():
        info.comment = b"About " + info.filename.encode()
)");

    // The last comment hides the end record, so that archive is read by its local headers.
    for (const char* command : {"zip -qr9 a.zip tree", "zip -qr0 a.zip tree", "python3 pack.py 8 0",
                                "python3 pack.py 0 377", "python3 pack.py 8 5000"}) {
        // The zip tool would update an archive that is already there, so the old one has to go
        // before each command.
        std::filesystem::remove("a.zip");
        RunCommand(std::string("LC_ALL=C.UTF-8 ") + command);
        ZipFileProvider zip;
        ASSERT_TRUE(zip.MountArchive("a.zip")) << command;
        for (const auto& [name, content] : files)
            EXPECT_TRUE(ContentOf(zip.Open(name.c_str(), "rb")) == content) << command << ": " << name;
    }
}

TEST_F(Zip, AStreamedArchiveIsReadByItsDirectoryOrRefused) {
    // Written to a pipe, Python's writer puts the sizes after each entry's data, and none in its header. The
    // archive stores another one whole, whose headers and directory lie among its bytes, or has six entries.
    WriteFile("stream.py", R"(
import io, sys, zipfile
nested, comment, padding = (int(arg) for arg in sys.argv[1:])
files = {"readme.txt": b"Outer readme\n", "data/level1.dat": bytes(range(256)) * 40}
if nested:
    pack = io.BytesIO()
    with zipfile.ZipFile(pack, "w") as inner:
        inner.writestr("readme.txt", b"The readme of the pack, which is not the outer.\n")
        inner.writestr("config/settings.ini", b"[Audio]\nvolume=7\n")
    files["mods/pack.zip"] = pack.getvalue()
else:
    files.update({f"more/{i}.txt": f"Line {i}\n".encode() * 50 for i in range(4)})
with zipfile.ZipFile(sys.stdout.buffer, "w", zipfile.ZIP_DEFLATED) as archive:
    archive.comment = b"c" * comment
    for name, content in files.items():
        archive.writestr(name, content, zipfile.ZIP_STORED if name.endswith(".zip") else None)
sys.stdout.buffer.write(bytes(padding))
)");
    const Names nested = {"readme.txt", "data/level1.dat", "mods/pack.zip"};
    const Names flat = {"readme.txt", "data/level1.dat", "more/0.txt",
                        "more/1.txt", "more/2.txt",      "more/3.txt"};
    // The arguments say whether to nest an archive, how long the comment is and how many zero
    // bytes follow. "1 377 0" leaves the end record 399 bytes before the end, just in reach; the
    // one byte of padding in "1 377 1" puts it out of reach.
    const struct {
        const char* arguments;
        const Names& names;
        bool isInReach; ///< Whether the end record lies within the search.
    } cases[] = {
        {"1 0 0", nested, true},    {"1 377 0", nested, true},    {"1 1000 0", nested, false},
        {"1 377 1", nested, false}, {"1 377 600", nested, false}, {"0 0 0", flat, true},
        {"0 1000 0", flat, false},
    };
    for (const auto& [arguments, names, isInReach] : cases) {
        SCOPED_TRACE(arguments);
        std::filesystem::remove("a.zip");
        RunCommand(std::string("python3 stream.py ") + arguments + " | cat > a.zip");
        ASSERT_TRUE(ReadFile("a.zip")[6] & 8) << "The first header does not say that its sizes follow";
        std::string listing;
        for (const std::string& name : names)
            listing += name + "\n";
        ASSERT_EQ(RunCommand("unzip -Z1 a.zip"), listing) << "Another reader sees other entries";
        ASSERT_EQ(RunCommand("unzip -p a.zip readme.txt"), "Outer readme\n");

        ZipFileProvider zip;
        // Out of reach of the end record, the local headers would have to do, but they lack the
        // sizes needed to step from one to the next. The archive is then refused rather than
        // served in part.
        EXPECT_EQ(zip.MountArchive("a.zip"), isInReach);
        if (!isInReach)
            continue;
        // The directory has the sizes, but an entry opens only where its header repeats them.
        for (const std::string& name : names) {
            EXPECT_EQ(zip.Access(name.c_str(), kAccessExists), 0) << name;
            EXPECT_EQ(ContentOf(zip.Open(name.c_str(), "rb")), std::nullopt) << name;
        }
        // This name occurs in the nested archive alone. It would be found if the reader took that
        // archive's headers or directory for those of the outer one.
        EXPECT_EQ(zip.Access("config/settings.ini", kAccessExists), -1);
    }
}

TEST_F(Zip, MountsOnlyWhatIsNamedAndStartsLikeAnArchive) {
    WriteFile("a.ZiP", ArchiveOf({"f"}));
    WriteFile("a.pak", ArchiveOf({"f"}));
    WriteFile("text.zip", "Plain text");
    WriteFile("short.zip", "P");
    WriteFile("folder.zip/f");
    const int descriptors = CountOpenDescriptors();
    for (const char* path : {"a.pak", "zip", "missing.zip", "text.zip", "short.zip", "folder.zip"})
        EXPECT_FALSE(mZip.MountArchive(path)) << path;
    // A refused file must be closed again, or the count would have grown with the failed mounts.
    EXPECT_EQ(CountOpenDescriptors(), descriptors);
    EXPECT_EQ(mZip.CreateIterator("*", 0), nullptr);

    EXPECT_TRUE(mZip.MountArchive("a.ZiP"));
    // AddArchiveFile accepts the same file that MountArchive refused above for its extension.
    EXPECT_TRUE(mZip.AddArchiveFile("a.pak"));
    Mount(ArchiveOf({}));
}

TEST_F(Zip, FindsNamesInAnyCaseAndTheLaterArchiveWins) {
    Mount(ArchiveOf({"Data\\Maps\\one.txt", "data/two.txt", "same", "empty/"}));
    Mount(ArchiveOf({"other", "SAME"}));
    // Case, the kind and number of slashes and trailing spaces make no difference to Open. The
    // content shows the name as the archive spells it.
    for (const char* name : {"DATA\\maps\\ONE.txt", "data/maps/one.txt", "data//maps\\\\one.txt  "})
        EXPECT_EQ(Read(name), "Data\\Maps\\one.txt") << name;
    EXPECT_EQ(Read("DATA/TWO.TXT"), "data/two.txt");
    EXPECT_EQ(Read("same"), "SAME");

    uint32 id = 0;
    EXPECT_TRUE(mZip.FindEntryExact("same", id));
    // The upper 16 bits are the archive's index and the lower 16 the entry's, both from 0. "SAME"
    // is entry 1 of archive 1, hence 0x10001.
    EXPECT_EQ(id, 0x10001u);
    // FindEntryExact ignores case, since "same" found "SAME", but it takes separators as they are:
    // these slashes do not match the stored backslashes.
    EXPECT_FALSE(mZip.FindEntryExact("data/maps/one.txt", id) || mZip.FindEntry(nullptr, id));

    // The bit of value 2 asks for write access, so 2 and 6 are refused, while 0 and 4 pass.
    for (const auto& [flags, result] : {std::pair(0, 0), {4, 0}, {2, -1}, {6, -1}})
        EXPECT_EQ(mZip.Access("same", flags), result) << flags;
    EXPECT_EQ(mZip.Access("missing", kAccessExists), -1);
    EXPECT_EQ(mZip.Access("empty/", kAccessRead), 0);
    EXPECT_EQ(Read("empty/"), std::nullopt);
}

TEST_F(Zip, ADamagedEntryDoesNotOpenAndCostsNoMoreMemoryThanItCouldFill) {
    const std::string content = RandomBytes(500, 4);
    // The huge sizes aim at the bounds checks. A claim of 2,147,483,647 bytes must not lead to an
    // allocation of that size, and 4,294,967,295 added to an offset in 32 bits would wrap to one
    // less than the offset and seem to lie within the file.
    const std::pair<const char*, void (*)(ZipItem&)> damages[] = {
        {"checksum", [](ZipItem& item) { item.crc ^= 1; }},
        {"first byte", [](ZipItem& item) { item.data[0] ^= 2; }},
        {"late byte", [](ZipItem& item) { item.data[item.data.size() - 5] ^= 1; }},
        {"method", [](ZipItem& item) { item.method = 12; }},
        {"size too small", [](ZipItem& item) { --item.size; }},
        {"size too large", [](ZipItem& item) { ++item.size; }},
        {"huge size", [](ZipItem& item) { item.size = INT32_MAX; }},
        {"huge sizes", [](ZipItem& item) { item.size = item.compressedSize = INT32_MAX; }},
        {"wrapping sizes", [](ZipItem& item) { item.size = item.compressedSize = UINT32_MAX; }},
    };
    for (const auto make : {ZipItem::Stored, ZipItem::Deflated}) {
        for (const auto& [what, damage] : damages) {
            ZipItem item = make("bad", content);
            damage(item);
            // The intact neighbour shows that damage to one entry does not cost the other. As the
            // later archive wins, each pass reads the pair it has just mounted.
            Mount(ZipBuilder().Add(item).Add(make("good", content)).Build());
            // Created after the mount, so that the building and mounting of the archive do not
            // count towards the largest allocation.
            const AllocationWatch watch;
            EXPECT_EQ(Read("bad"), std::nullopt) << what;
            EXPECT_EQ(Read("good"), content) << what;
            EXPECT_LT(watch.largest, 100'000u) << what;
        }
    }
}

TEST_F(Zip, AnEntryWhoseLocalHeaderDiffersDoesNotOpen) {
    // The signature, the method, the checksum and the two sizes.
    for (const std::size_t field : {2, 8, 14, 18, 22}) {
        Mount(Patched(ArchiveOf({"f"}), field, uint8{0x55}));
        EXPECT_EQ(Read("f"), std::nullopt) << field;
    }
}

TEST_F(Zip, KeepsWhatItCanOfADamagedList) {
    const std::string whole = ArchiveOf({"a", "b"});
    const auto fromEnd = [&](std::size_t field, auto value) {
        return Patched(whole, whole.size() - field, value);
    };
    // An offset beyond the file leaves an archive that opens with no entries. With disk 9999
    // added, the end record is passed over, and the local headers give both entries again.
    const std::string lostDirectory = fromEnd(kDirectoryOffsetField, UINT32_MAX);
    const std::string countTooLow = fromEnd(kTotalEntriesField, uint16{1});
    // Spoiling this record's signature, or giving it at its byte 28 a name length of 900 that runs
    // past the end, ends the list after the first entry.
    const std::size_t secondRecord = whole.rfind("PK\1\2");
    // The directory reaches from its first record to the 22 bytes of the end record. With a size
    // one byte less, the second record no longer fits and one entry is left.
    const std::size_t directorySize = whole.size() - 22 - whole.find("PK\1\2");
    // A count too low tells the central directory from the local headers, which give two entries.
    const std::tuple<const char*, std::string, std::size_t> cases[] = {
        {"count too high", fromEnd(kTotalEntriesField, uint16{0xFFFF}), 2},
        {"count too low", countTooLow, 1},
        {"count too low, comment of 1", WithComment(countTooLow, 1), 1},
        {"count too low, comment of 377", WithComment(countTooLow, 377), 1},
        {"count too low, end record beyond the search", WithComment(countTooLow, 378), 2},
        {"directory size a byte short", fromEnd(kDirectorySizeField, static_cast<uint32>(directorySize - 1)),
         1},
        {"directory outside", lostDirectory, 0},
        {"disk 9999", Patched(lostDirectory, whole.size() - kDiskField, uint16{9999}), 2},
        {"record's signature", Patched(whole, secondRecord, 'X'), 1},
        {"name past the end", Patched(whole, secondRecord + 28, uint16{900}), 1},
    };
    for (const auto& [what, bytes, count] : cases) {
        WriteFile("a.zip", bytes);
        ZipArchive archive;
        EXPECT_TRUE(archive.Open("a.zip")) << what;
        EXPECT_EQ(archive.GetEntries().size(), count) << what;
    }

    const std::size_t endOfData = whole.find("PK\1\2");
    // Each cut damages or removes the end record, so the local headers are walked. The data of "b"
    // comes last before the directory, so it is whole once the cut reaches `endOfData`. The loop
    // starts at 2 because a file needs "PK" to mount.
    for (std::size_t length = 2; length < whole.size(); ++length) {
        WriteFile("a.zip", whole.substr(0, length));
        ZipFileProvider zip;
        ASSERT_TRUE(zip.MountArchive("a.zip"));
        EXPECT_EQ(ContentOf(zip.Open("b", "rb")) == "b", length >= endOfData) << length;
    }
}

TEST_F(Zip, LeavesOutNamesThatWouldBeCut) {
    const std::string longest(1023, 'n');
    // A name of 1023 characters still fits. Cut to that length, the longer ones would pass for
    // `longest`, and "x\0y" cut at its zero would pass for "x", so such entries are dropped whole.
    Mount(ArchiveOf({longest, "x", longest + "n", std::string(60'000, 'n'), std::string("x\0y", 3), "last"}));
    EXPECT_EQ(List("*"), (Names{longest, "x", "last"}));
    for (const std::string& name : List("*"))
        EXPECT_EQ(Read(name), name);
}

TEST_F(Zip, IdsOfAnOverfullArchiveDoNotRunIntoTheNext) {
    ZipBuilder builder;
    // Adds 65,537 entries, one more than 16 bits can number. Entry 65536 of archive 0 would get
    // the id 0x10000, which is entry 0 of archive 1, so it must not be served in place of
    // "second".
    for (int i = 0; i <= 0x10000; ++i)
        builder.Add(ZipItem::Stored(std::to_string(i), "first"));
    Mount(builder.GetEntries());
    Mount(ArchiveOf({"second"}));
    EXPECT_EQ(Read("65535"), "first");
    EXPECT_EQ(Read("65536"), std::nullopt);
    EXPECT_EQ(Read("second"), "second");
}

TEST_F(Zip, ServesEveryEntryOrRefusesTheArchive) {
    // Python's writer turns to zip64 for more entries than the end record can count.
    WriteFile("pack.py", R"(
import io, pathlib, sys, zipfile
count = int(sys.argv[1])
memory = io.BytesIO()
with zipfile.ZipFile(memory, "w") as archive:
    for i in range(count):
        archive.writestr(str(i), str(i))
pathlib.Path(f"{count}.zip").write_bytes(memory.getvalue())
)");
    // Both writers run at once, and `wait $!` passes on the exit status of the one in the
    // background.
    RunCommand("python3 pack.py 65535 & python3 pack.py 65536 && wait $!");

    ASSERT_TRUE(mZip.MountArchive("65535.zip"));
    int served = 0;
    for (int i = 0; i < 65535; ++i)
        served += Read(std::to_string(i)) == std::to_string(i);
    EXPECT_EQ(served, 65535);

    const std::string zip64 = ReadFile("65536.zip");
    // Writers without zip64 let the count wrap, as the builder does, or held it at its limit.
    const auto heldCount = [](std::string archive) {
        archive = Patched(archive, archive.size() - kDiskEntriesField, uint16{0xFFFF});
        return Patched(archive, archive.size() - kTotalEntriesField, uint16{0xFFFF});
    };
    // In 16 bits the counts wrap: 65,536 to 0, 65,537 to 1 and 70,000 to 4,464. The entries of the
    // first archive just fit the ids 0 to 65535 and are served; the other two archives are refused
    // whole.
    const std::string wrapped65536 = NumberedArchive(65536);
    const std::string wrapped65537 = NumberedArchive(65537);
    const std::string wrapped70000 = NumberedArchive(70000);

    // Plain archives whose last record ends in the bytes of a zip64 locator: `before` it, then the locator,
    // which points at `target`. Other readers too take it for a comment unless it counts one disk.
    const auto endingInLocator = [](uint64 target, const std::string& before, uint32 disks = 0) {
        ZipItem last = ZipItem::Stored("b", "b");
        // A locator takes 20 bytes: the signature, a 4-byte disk number, an 8-byte offset and a
        // 4-byte count of disks. This comment ends the last record, so those bytes stand right
        // before the end record, where a real locator would.
        last.comment = before + "PK\6\7" + Pack(uint32{}, target, disks);
        return ZipBuilder().Add(ZipItem::Stored("a", "a")).Add(last).Build();
    };
    // Where `before` starts in such an archive.
    const auto offsetOf = [&](const std::string& before) {
        // Target 0 will do here, since the target does not change the length. Behind `before` lie
        // the 20 bytes of the locator and the 22 of the end record.
        return endingInLocator(0, before).size() - 22 - 20 - before.size();
    };
    const std::string zip64Record = "PK\6\6" + std::string(52, 'z');
    // Leaves 34 bytes between the start of this record and the locator, fewer than the 56 that a
    // zip64 end record takes, so the signature alone must not get the archive refused.
    const std::string cutRecord = zip64Record.substr(0, 34);
    const std::string pointingAtStart = endingInLocator(0, "");
    ZipItem commented = ZipItem::Stored("a", "a");
    // The two literals are kept apart because the escape \7 would otherwise take in the digits 0
    // and 1 that follow it. The 16 characters fill the room of a locator's fields.
    commented.comment = std::string("Made by PK\6\7") + "0123456789abcdef";
    const std::string nameEndingInLocator = "n" + std::string("PK\6\7") + std::string(16, '\1');
    // Flag bit 3 says that the sizes follow the data, which leaves a scan no way to its end, even where the
    // header holds them too.
    ZipItem streamed = ZipItem::Stored("b", "b");
    streamed.flags = 8;
    const std::string sizesToFollow = ZipBuilder().Add(ZipItem::Stored("a", "a")).Add(streamed).Build();

    // The entries served, or none for an archive that is refused.
    const std::tuple<const char*, std::string, std::optional<std::size_t>> cases[] = {
        {"zip64", zip64, std::nullopt},
        {"zip64, the longest comment", WithComment(zip64, 377), std::nullopt},
        {"zip64, end record beyond the search", WithComment(zip64, 378), std::nullopt},
        {"zip64, disk 9999", Patched(zip64, zip64.size() - kDiskField, uint16{9999}), std::nullopt},
        {"zip64, false end record in the comment", WithComment(zip64, "PK\5\6" + std::string(18, '\0')), 0},
        {"65,536, count wrapped", wrapped65536, 65536},
        {"65,536, count held", heldCount(wrapped65536), 65536},
        {"65,536, end record beyond the search", WithComment(wrapped65536, 378), 65536},
        {"65,537, count wrapped", wrapped65537, std::nullopt},
        {"65,537, end record beyond the search", WithComment(wrapped65537, 378), std::nullopt},
        {"70,000, count wrapped", wrapped70000, std::nullopt},
        {"70,000, count held", heldCount(wrapped70000), std::nullopt},
        {"70,000, end record beyond the search", WithComment(wrapped70000, 378), std::nullopt},
        {"comment ending in a locator's signature", ZipBuilder().Add(commented).Build(), 1},
        {"locator pointing outside", endingInLocator(1 << 20, ""), 2},
        {"locator pointing at a local header", pointingAtStart, 2},
        {"locator pointing after itself",
         WithComment(endingInLocator(pointingAtStart.size(), ""), zip64Record), 2},
        {"locator pointing too close before itself", endingInLocator(offsetOf(cutRecord), cutRecord), 2},
        {"locator pointing at a zip64 end record", endingInLocator(offsetOf(zip64Record), zip64Record, 1),
         std::nullopt},
        {"name ending in a locator", ArchiveOf({nameEndingInLocator}), 1},
        {"sizes to follow", sizesToFollow, 2},
        {"sizes to follow, end record beyond the search", WithComment(sizesToFollow, 378), std::nullopt},
    };
    const int descriptors = CountOpenDescriptors();
    for (const auto& [what, bytes, count] : cases) {
        WriteFile("a.zip", bytes);
        ZipArchive archive;
        // No value means a refused archive, whose list must stay empty. A count of 0 means one
        // that opens without entries, as when the search meets the false end record in the zip64
        // comment first.
        EXPECT_EQ(archive.Open("a.zip"), count.has_value()) << what;
        EXPECT_EQ(archive.GetEntries().size(), count.value_or(0)) << what;
        ZipFileProvider zip;
        EXPECT_EQ(zip.MountArchive("a.zip"), count.has_value()) << what;
    }
    EXPECT_EQ(CountOpenDescriptors(), descriptors);
}

TEST_F(Zip, ListsDirectoriesByItsOwnPatternRules) {
    // There is no entry for "a/sounds/" or "a/sounds/x/", so both have to be derived from the path
    // of the file below them. A directory is listed once, at the place where it first occurs in
    // the archive.
    Mount(ArchiveOf({"a/", "a/Maps/", "a/Maps/c.txt", "d.txt", "a/e.txt", "a/f.TXT", "a\\sounds\\x\\g", "a/h",
                     "a/Maps/i.txt", "a/void/"}));
    // Text between the last slash and a star is sought anywhere in a directory's name, in any
    // case: "AP" finds "Maps/". An extension filters files, and there case counts, but it lets
    // directories through. A pattern without a star finds no file, even if it names one, as
    // "a/e.txt" does. The root lists its files but not "a/".
    const std::pair<const char*, Names> cases[] = {
        {"*", {"d.txt"}},
        {"a/*", {"Maps/", "e.txt", "f.TXT", "sounds/", "h", "void/"}},
        {"A\\MAPS\\*", {"c.txt", "i.txt"}},
        {"a/sounds/*", {"x/"}},
        {"a/void/*", {}},
        {"missing/*", {}},
        {"a/*.txt", {"Maps/", "e.txt", "sounds/", "void/"}},
        {"a/e.txt", {}},
        {"a/AP*", {"Maps/"}},
        {"a/o", {"sounds/", "void/"}},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(List(pattern), expected) << pattern;
    // With this flag "zzz" does not filter, and the directories below "a/" come back whatever
    // their names.
    EXPECT_EQ(List("a/zzz", kIterateDirectoriesOnly), (Names{"Maps/", "sounds/", "void/"}));
    EXPECT_EQ(mZip.CreateIterator("*", kIterateLooseFilesOnly), nullptr);
    EXPECT_TRUE(std::unique_ptr<FileIteratorBase>(mZip.CreateIterator("*", 0))->IsReadOnly());
}

TEST_F(Zip, AnOpenEntryReadsLinesAndBlocksWithinItsBounds) {
    Mount(ZipBuilder().Add(ZipItem::Deflated("f", std::string("one\r\ntwo\0longer", 15))).Build());
    // Mode "w" does not keep the entry from opening, but it stays read-only, as the Write below
    // returns 0. GetName gives the name as it was asked for, not as it is stored.
    const std::unique_ptr<IFile> file(mZip.Open("F", "w"));
    EXPECT_STREQ(file->GetName(), "F");
    EXPECT_EQ(file->GetData()[15], '\0');
    EXPECT_EQ(file->Write("x", 1, 1), 0u);

    char buffer[5];
    // Five bytes hold four characters and the terminator, so "longer" comes in two parts. The
    // carriage return is dropped, and the zero among the data ends "two" as a C string.
    for (const char* line : {"one\n", "two", "long", "er"})
        EXPECT_STREQ(file->Gets(buffer, sizeof buffer), line);
    EXPECT_TRUE(file->Eof());
    EXPECT_EQ(file->Gets(buffer, sizeof buffer), nullptr);

    // Targets outside the content are held to its bounds, and the call still returns 0. From 15,
    // INT_MIN leads to 0; INT_MAX from the end stays at 15, although 15 + INT_MAX does not fit in
    // an int.
    for (const auto& [offset, whence, position] : {std::tuple(INT_MIN, SEEK_CUR, 0),
                                                   {4, SEEK_SET, 4},
                                                   {3, SEEK_CUR, 7},
                                                   {INT_MAX, SEEK_END, 15},
                                                   {-5, SEEK_END, 10}}) {
        EXPECT_EQ(file->Seek(offset, whence), 0);
        EXPECT_EQ(file->Tell(), position);
    }
    EXPECT_EQ(file->Read(buffer, 0, 1), 0u);
    // Five bytes remain from position 10, so two whole items of 2 bytes are counted. The odd fifth
    // byte is copied too, as the next line shows, and exactly fills the buffer.
    EXPECT_EQ(file->Read(buffer, 2, 0x80000000), 2u) << "The product is 0 in 32 bits";
    EXPECT_EQ(std::string(buffer, 5), "onger");
    EXPECT_EQ(file->Read(buffer, 1, 1), 0u);
}

} // namespace
} // namespace Zorv::File
