/*
 * Times the config and text readers against inih, nlohmann/json and a plain file rewrite, and
 * checks how their cost grows with the input. Generators build texts with predictable names and
 * values, and factories such as ParseIni wrap these into bodies that fail on a wrong result. Input
 * is prepared before the timed loops start. Several bodies refer to locals of the comparing
 * function, so they have to run before it returns.
 */
#include "Support/Scoreboard.h"
#include "ZorvFileSystem/Config/Config.h"
#include "ZorvFileSystem/Config/ConfigFile.h"
#include "ZorvStandard/SystemHooks/StringFunctions.h"
#include "ZorvText/Json/Reader.h"
#include "ZorvText/Translation/Translation.h"

#include <ini.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace Zorv::Bench {
namespace {

using IniMap = std::unordered_map<std::string, std::string>;

constexpr int kIniKeys = 40'000;
constexpr int kKeysPerSection = 100;
constexpr int kJsonMembers = 100'000;

/// Runs `work`, which tells whether its result was right.
Body Checked(std::function<bool()> work) {
    // Google Benchmark lets a body leave its loop early only after SkipWithError, so the first
    // wrong result both marks the run and ends it.
    return [work = std::move(work)](benchmark::State& state) {
        for (auto _ : state) {
            if (!work())
                return state.SkipWithError("wrong result");
        }
    };
}

// Integer division groups the keys: with 100 to a section, keys 0 to 99 fall into Section0 and key
// 100 opens Section1. Lookups must use the same group size as MakeIni.
std::string SectionName(int key, int keysPerSection) {
    return StringPrintf("Section%d", key / keysPerSection);
}

std::string KeyName(int key) {
    return StringPrintf("SettingName%06d", key);
}

/// 26 bytes for each key, whose value is its number.
std::string MakeIni(int keys, int keysPerSection) {
    std::string text;
    for (int key = 0; key < keys; ++key) {
        if (key % keysPerSection == 0)
            text += StringPrintf("[%s]\n", SectionName(key, keysPerSection).c_str());
        text += StringPrintf("%s = %5d\n", KeyName(key).c_str(), key);
    }
    return text;
}

/// 52 bytes for each member.
std::string MakeJsonTable(int members) {
    std::string text = R"({"version": 1, "translations": {)";
    for (int member = 0; member < members; ++member)
        text += StringPrintf(R"(%s"menu_item_%06d": {"value": "The text %06d"})", member ? ",\n" : "", member,
                             member);
    return text + "}}";
}

std::string MakeTranslationLines(int lines) {
    std::string text;
    for (int line = 0; line < lines; ++line)
        text += StringPrintf("tr \"menu_item_%06d\" = \"The text %06d\"\n", line, line);
    return text;
}

/// Stores the text, and one more key after it, in a new file.
std::string StoreIni(const std::string& text) {
    static int serial = 0;
    std::string path = StringPrintf("settings%d.ini", serial++);
    // The stream is a temporary, so the file is flushed and closed before its path is returned.
    // Key stands at the very end, so finding it shows that a parser got through all the text
    // before it.
    std::ofstream(path) << text << "[Last]\nKey=1\n";
    return path;
}

IniMap ParseWithInih(const std::string& path) {
    IniMap map;
    // inih takes a plain function pointer, so the lambda captures nothing and reaches the map
    // through `user`. Names become "Section1*SettingName000100", emplace keeps the first of two
    // equal ones, and 1 reports success to inih.
    const ini_handler add = [](void* user, const char* section, const char* key, const char* value) {
        static_cast<IniMap*>(user)->emplace(std::string(section) + '*' + key, value);
        return 1;
    };
    ini_parse(path.c_str(), add, &map);
    return map;
}

Body ParseIni(const std::string& text) {
    return Checked(
        [path = StoreIni(text)] { return ConfigFile(path.c_str(), "", path.c_str()).HasKey("Last", "Key"); });
}

Body ReadJson(int members) {
    return Checked([members, text = MakeJsonTable(members)] {
        std::istringstream stream(text);
        json::Object root;
        json::Reader::Read(root, stream);
        return std::ssize(root.Find("translations")->element.CastTo<json::Object>()) == members;
    });
}

Body LoadTable(std::string text) {
    return Checked([text = std::move(text)] {
        Translation::Table table;
        return table.Load(text.data(), static_cast<uint32>(text.size())) && table.Begin() != table.End();
    });
}

/// Looks up all keys in turn, in a scattered order.
template <typename Lookup>
Body LookUp(Lookup lookup) {
    return [lookup](benchmark::State& state) {
        int key = 0;
        for (auto _ : state) {
            // 7919 shares no factor with 40,000, so the walk meets all keys before it repeats:
            // 7919, 15838, 23757, 31676, 39595, then 47514 - 40000 = 7514.
            key = (key + 7919) % kIniKeys;
            if (lookup(key) != key)
                return state.SkipWithError("wrong value");
        }
    };
}

void CompareIni(Scoreboard& board) {
    const std::string text = MakeIni(kIniKeys, kKeysPerSection);
    const std::string path = StoreIni(text);
    board.Compare("Parse 1 MB of ini, 40,000 keys", {"Zorv", ParseIni(text)},
                  {"inih", Checked([&] { return ParseWithInih(path).contains("Last*Key"); })},
                  Target::SpeedAtLeast(1.5));

    std::vector<std::string> names;
    std::vector<ConfigKey> keys;
    for (int key = 0; key < kIniKeys; ++key) {
        const std::string section = SectionName(key, kKeysPerSection);
        names.push_back(section + '*' + KeyName(key));
        // Passes on only the hash, with null for the rest: the strings behind the temporary key
        // end with this turn of the loop.
        keys.emplace_back(ConfigKey(section.c_str(), KeyName(key).c_str()).hash, nullptr, nullptr);
    }
    const IniMap map = ParseWithInih(path);
    board.Compare(
        "GetInt by path and precomputed key",
        {"Zorv", LookUp([&](int key) { return GetConfigInt(path.c_str(), keys[key], -1, false); })},
        {"map + atoi", LookUp([&](int key) { return std::atoi(map.find(names[key])->second.c_str()); })},
        Target::CostAtMost(1));
}

/// The least that a write of one value into a small file can do and stay whole: read, edit, write a new file,
/// bring it to the disk, rename it over the old one.
bool ReplaceValueBare(const std::string& path, const std::string& value) {
    std::stringstream old;
    old << std::ifstream(path).rdbuf();
    std::string text = old.str();
    // The text must contain "Key=". The generated names do not, so the match is the one in [Last],
    // where the value "12" turns "Key=1" into "Key=12" and leaves the line break.
    const std::size_t start = text.find("Key=") + 4;
    text.replace(start, text.find('\n', start) - start, value);
    const std::string temporary = path + ".new";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    // The order matters: fflush hands the buffer to the system and fsync brings it to the disk,
    // both before the rename gives this content the old name.
    const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                         std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    // fclose comes before the test of `written`, so the file is closed even after a failed write.
    // Without full success there is no rename and the old file stays.
    return file && std::fclose(file) == 0 && written && std::rename(temporary.c_str(), path.c_str()) == 0;
}

void CompareWrite(Scoreboard& board) {
    const std::string text = MakeIni(100, 20);
    const std::string ours = StoreIni(text);
    const std::string theirs = StoreIni(text);
    // Shared by both contenders and raised before each write, so successive writes to a file store
    // different values.
    int value = 0;
    board.Compare(
        "Write one value into a 3 kB file",
        {"Zorv", Checked([&] { return WriteConfigInt(ours.c_str(), "Last", "Key", ++value); })},
        {"bare replace", Checked([&] { return ReplaceValueBare(theirs, std::to_string(++value)); })},
        Target::CostAtMost(1.5));
}

void CompareJson(Scoreboard& board) {
    const std::string text = MakeJsonTable(kJsonMembers);
    board.Compare("Read 5 MB of JSON, 100,000 members", {"Zorv", ReadJson(kJsonMembers)},
                  {"nlohmann", Checked([&] {
                       return nlohmann::json::parse(text)["translations"].size() == kJsonMembers;
                   })},
                  Target::SpeedAtLeast(1));
}

/// `prepare` makes the work for a size; the larger one is `size`.
void CompareGrowth(Scoreboard& board, const std::string& input, int size, Body (*prepare)(int size)) {
    // Linear work gives a ratio of 10 and quadratic work 100, so a limit of 15 leaves room for
    // noise and cache effects but catches the latter.
    board.Compare("Ten times the " + input, {"large", prepare(size)}, {"small", prepare(size / 10)},
                  Target::CostAtMost(15));
}

} // namespace

void RunComparisons(Scoreboard& board) {
    CompareIni(board);
    CompareWrite(board);
    CompareJson(board);
    CompareGrowth(board, "ini keys", kIniKeys,
                  [](int keys) { return ParseIni(MakeIni(keys, kKeysPerSection)); });
    CompareGrowth(board, "keys of one section", kIniKeys,
                  [](int keys) { return ParseIni(MakeIni(keys, keys)); });
    // Text without a line break, section or key. The [Last] from StoreIni follows right behind the
    // x's and must still be found.
    CompareGrowth(board, "stray ini text", 10'000'000,
                  [](int bytes) { return ParseIni(std::string(bytes, 'x')); });
    CompareGrowth(board, "members of one object", kJsonMembers, ReadJson);
    CompareGrowth(board, "translation lines", kJsonMembers,
                  [](int lines) { return LoadTable(MakeTranslationLines(lines)); });
}

} // namespace Zorv::Bench
