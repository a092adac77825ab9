/*
 * Tests how the config registry turns a path into loaded files and how long it keeps them. Each
 * test writes small files under relative paths and reads them back through the fixture's manager,
 * mostly with values that name the file they came from. Lookups go from the locale's variant to
 * the file itself and then to its companion in the defaults folder. Tests that set the locale do
 * so in a child process, because it can be set only once.
 */
#include "ZorvFileSystem/Config/ConfigFileManager.h"

#include "CacheBuilder.h"
#include "Support/Files.h"
#include "Support/LogCapture.h"
#include "Support/Processes.h"
#include "ZorvFileSystem/Config/Config.h"
#include "ZorvFileSystem/Config/ConfigPaths.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <random>

namespace Zorv {
namespace {

using Testing::WriteFile;

class ConfigRegistry : public testing::Test {
protected:
    // Reads a key and checks that HasKey agrees. HasKey comes second and never forces a reload, so
    // it judges the same loaded state that GetString has just used.
    std::string Text(const char* path, const char* key = "k", bool forceReload = false) {
        std::string value;
        const bool found = mManager.GetString(value, path, "S", key, "absent", forceReload);
        EXPECT_EQ(found, mManager.HasKey(path, "S", key, false));
        return value;
    }

    ConfigFileManager mManager;
};

TEST_F(ConfigRegistry, NormalizesPaths) {
    std::string path;
    // The leading double separator survives while later ones shrink to a single slash. Only ASCII
    // letters are lowered, so the byte C4 stays as it is.
    ConfigFileManager::NormalizePath(path, "\\\\A\\\\B//c\xC4");
    EXPECT_EQ(path, "//a/b/c\xC4");
}

TEST_F(ConfigRegistry, FindsFilesCompanionsAndCachesInAnyCase) {
    WriteFile("DATA/CFG/Game.cfg", "[S]\nk=own");
    WriteFile("DATA/CFG/Defaults/Game.cfg", "[S]\nk=default\nd=default\n[]\nx=1");
    WriteFile("DATA/CFG/Defaults/ReadMe.", "[S]\nk=no extension");
    WriteFile("DATA/Items.iniBIN", Testing::CacheBuilder().AddText("k", "cache").Build());

    Testing::LogCapture log;
    EXPECT_EQ(Text("DATA/CFG/Game.cfg") + Text("DATA/CFG/Game.cfg", "d"), "owndefault");
    // The pair under the empty section name gets the companion logged, by its normalized path.
    EXPECT_THAT(log.TakeText(), testing::EndsWith(" in data/cfg/defaults/game.cfg\n"));
    EXPECT_EQ(Text("data\\\\cfg/GAME.CFG"), "own");
    EXPECT_EQ(Text(Testing::Absolute("data/Cfg/game.cfg").c_str(), "d"), "default");
    // The file on disk is called "ReadMe." and exists only in the defaults folder, so both the
    // missing dot and the missing own file have to be bridged.
    EXPECT_EQ(Text("DATA/CFG/readme"), "no extension");
    EXPECT_EQ(Text("data/items.ini"), "cache");
    EXPECT_TRUE(mManager.Exists("data/items.ini"));
    for (const char* path : {"DATA/CFG/Other.cfg", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(mManager.Exists(path));
}

TEST_F(ConfigRegistry, AnExactSpellingWinsAlsoForTheCompanion) {
    for (const std::string folder : {"Games", "games"}) {
        WriteFile(folder + "/A.cfg", "[S]\nk=" + folder);
        WriteFile(folder + "/defaults/A.cfg", "[S]\nd=" + folder);
    }
    // GAMES matches neither folder exactly, and Games is expected to win. The two folders can
    // exist side by side only on a case-sensitive file system.
    for (const auto& [path, folder] :
         {std::pair("Games/a.cfg", "Games"), {"games/a.cfg", "games"}, {"GAMES/a.cfg", "Games"}}) {
        // Forced, because a different spelling may be answered from a pair that is already loaded.
        // The next read can then use the fresh pair.
        EXPECT_EQ(Text(path, "k", true), folder);
        EXPECT_EQ(Text(path, "d"), folder);
    }
}

TEST_F(ConfigRegistry, RemovesOnlyAnEmptyDirectoryInTheFilesPlace) {
    std::filesystem::create_directories("Cfg/Empty.cfg");
    WriteFile("Cfg/Full.cfg/kept");
    // The mere question deletes the empty directory that occupies the file's path. One with
    // content is left alone.
    EXPECT_FALSE(mManager.Exists("cfg/empty.cfg"));
    EXPECT_FALSE(mManager.Exists("cfg/full.cfg"));
    EXPECT_FALSE(std::filesystem::exists("Cfg/Empty.cfg"));
    EXPECT_TRUE(std::filesystem::exists("Cfg/Full.cfg/kept"));
}

TEST_F(ConfigRegistry, AnswersFromMemoryUntilToldOtherwise) {
    const auto store = [](const std::string& value) { WriteFile("a.cfg", "[S]\nk=" + value); };
    store("1");
    const ConfigFilePair* pair = mManager.Resolve("a.cfg", false);
    EXPECT_EQ(pair->locale, nullptr);
    store("2");
    // The mark counts for the spelling it was given. Right after it A.CFG still resolves to the
    // same pair. Once another path has been resolved in between, A.CFG reads 2, while a.cfg goes
    // on answering 1 until it is marked itself.
    mManager.MarkForReload("A.CFG");
    EXPECT_EQ(mManager.Resolve("A.CFG", false), pair);
    mManager.Resolve("other.cfg", false);
    EXPECT_EQ(Text("A.CFG"), "2");
    mManager.Resolve("other.cfg", false);
    EXPECT_EQ(Text("a.cfg"), "1");

    mManager.MarkForReload("a.cfg");
    EXPECT_EQ(Text("a.cfg"), "2");
    store("3");
    EXPECT_EQ(Text("a.cfg"), "2");
    EXPECT_EQ(Text("a.cfg", "k", true), "3");
    store("4");
    // After Forget the next question goes back to the disk, with neither a mark nor a forced
    // reload.
    mManager.Forget("a.cfg");
    EXPECT_EQ(Text("a.cfg"), "4");
}

TEST_F(ConfigRegistry, NoMixOfSpellingsReachesADeletedPair) {
    WriteFile("a.cfg", "[S]\nk=old");
    EXPECT_EQ(Text("a.cfg"), "old");
    WriteFile("a.cfg", "[S]\nk=a");
    WriteFile("b.cfg", "[S]\nk=b");
    // A forced reload through one spelling must also reach the others: a.cfg may not keep pointing
    // at the pair that held the old value.
    EXPECT_EQ(Text("A.CFG", "k", true), "a");
    EXPECT_EQ(Text("b.cfg"), "b");
    EXPECT_EQ(Text("a.cfg"), "a");

    const char* const paths[] = {"a.cfg", "A.CFG", "A.cfg", "b.cfg", "B.cfg"};
    // The fixed seed makes a failing sequence repeatable. The files no longer change, so whatever
    // is forgotten, marked or reloaded, each read must give the lowered first letter of its path.
    std::mt19937 random(5);
    for (int step = 0; step < 1000; ++step) {
        const char* path = paths[random() % std::size(paths)];
        if (const auto action = random() % 4; action == 0)
            mManager.Forget(path);
        else if (action == 1)
            mManager.MarkForReload(path);
        else
            ASSERT_EQ(Text(path, "k", action == 2), std::string(1, static_cast<char>(std::tolower(path[0]))));
    }
}

TEST_F(ConfigRegistry, TheLocaleIsSetOnceAndNamesVariants) {
    WriteFile("cfg/Game_fr_CA.cfg");
    WriteFile("cfg/Items_fr_CA.cfgbin");
    const char* const path = "cfg/Game.cfg";
    Testing::InChildProcess([&] {
        EXPECT_FALSE(IsConfigLocaleSet());
        EXPECT_EQ(GetConfigLocale(), nullptr);
        // Comparing the pointers shows that the caller's own string comes back when there is no
        // variant to name.
        EXPECT_EQ(GetLocalizedConfigPath(path, "cfg"), path);

        // The locale is cut to five characters, and the second call changes nothing.
        SetConfigLocale("fr_CAxy");
        SetConfigLocale("de");
        EXPECT_TRUE(IsConfigLocaleSet());
        EXPECT_STREQ(GetConfigLocale(), "fr_CA");
        EXPECT_STREQ(GetLocalizedConfigPath(path, "cfg"), "cfg/Game_fr_CA.cfg");
        // Only the compiled Items_fr_CA.cfgbin exists, and that is enough. The result keeps the
        // caller's spelling, and the extension may be given with its dot.
        EXPECT_STREQ(GetLocalizedConfigPath("CFG/items.CFG", ".cfg"), "CFG/items_fr_CA.CFG");
        for (const char* ext : {"", "g", "longer than the path", static_cast<const char*>(nullptr)})
            EXPECT_EQ(GetLocalizedConfigPath(path, ext), path);
    });
}

TEST_F(ConfigRegistry, TheVariantIsAskedFirstOutsideSpells) {
    for (const std::string folder : {"Cfg/", "Cfg/Spells/"}) {
        WriteFile(folder + "Game_fr.cfg", "[S]\nk=variant\nn=3 4");
        WriteFile(folder + "Game.cfg", "[S]\nk=own\no=own\nn=1 2");
        WriteFile(folder + "defaults/Game.cfg", "[S]\no=default\nd=default");
    }
    WriteFile("Cfg/Only_fr.cfg");
    Testing::InChildProcess([&] {
        SetConfigLocale("fr");
        const char* const path = "Cfg/Game.cfg";
        // Each key is found one layer further down: k in the variant, o in the file itself, d in
        // the defaults, x nowhere.
        EXPECT_EQ(Text(path) + Text(path, "o") + Text(path, "d") + Text(path, "x"),
                  "variantowndefaultabsent");
        EXPECT_EQ(GetConfigInt64(path, "S", "n", 7, false), 3);
        EXPECT_EQ(GetConfigInt64(path, "S", "o", 7, false), 0);
        // The variant's "3 4" fills two components and the third comes from the fallback, not from
        // the next layer.
        EXPECT_THAT(GetConfigVector3(path, "S", "n", {7, 7, 7}, false), testing::ElementsAre(3, 4, 7));

        EXPECT_EQ(Text("Cfg/Spells/Game.cfg"), "own");
        EXPECT_EQ(Text("Cfg\\Spells\\Game.cfg"), "own");
        // Only the exact spelling "Spells" turns variants off, although the file itself is found
        // in any case.
        EXPECT_EQ(Text("Cfg/spells/Game.cfg"), "variant");
        EXPECT_TRUE(mManager.Exists("Cfg/Only.cfg"));
        EXPECT_EQ(mManager.Resolve("Cfg/None.cfg", false)->locale, nullptr);
    });
}

} // namespace
} // namespace Zorv
