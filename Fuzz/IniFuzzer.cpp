/*
 * Feeds arbitrary bytes to the ini scanner and to the config reader and writer, and asserts what
 * has to hold for them. The scanner's pairs are compared with those of a slow second
 * implementation. Then the value is written to the provider's file, the text before and after is
 * compared, and several typed getters read the key. The provider is global, so each input first
 * replaces the file's content.
 */
#include "Support/MemoryProvider.h"
#include "ZorvFileSystem/Config/Config.h"
#include "ZorvFileSystem/Config/IniText.h"
#include "ZorvFileSystem/FileOperations/FileManagement.h"
#include "ZorvLogging/Logger.h"
#include "ZorvStandard/ByteReader.h"
#include "ZorvStandard/SystemHooks/Assert.h"

// The input is a section, a key and a value, each terminated, and then the file to read and to write them to.

namespace Zorv {
namespace {

constexpr char kPath[] = "fuzz.cfg";
constexpr std::size_t kNowhere = std::string::npos;

using Pairs = std::vector<std::array<std::string, 3>>;

Testing::MemoryProvider gProvider;

std::string Trimmed(std::string text) {
    // A text of blanks only is emptied here, because npos + 1 wraps to 0.
    text.erase(text.find_last_not_of(" \t") + 1);
    return text.erase(0, text.find_first_not_of(" \t"));
}

/// The dialect's rules in their plainest form, which takes quadratic time.
Pairs ScanSlowly(const std::string& text) {
    Pairs pairs;
    std::string section;
    for (std::size_t at = 0; (at = text.find_first_not_of(" \n\r", at)) != kNowhere;) {
        const std::size_t sign = text.find('=', at);
        if (text[at] == '#' || text[at] == '\'' || text[at] == ';') {
            // A comment ends at a line feed only, whereas a value also ends at a carriage return,
            // "#" or ";". On the last line the result is npos, which ends the loop.
            at = text.find('\n', at);
        } else if (text[at] == '[') {
            const std::size_t close = text.find(']', at);
            if (close == kNowhere)
                break;
            section = text.substr(at + 1, close - at - 1);
            at = close + 1;
        } else if (sign == kNowhere) {
            break;
        } else if (text.find('[', at) < sign) {
            // A "[" comes before the next "=", so no key starts here. In "ab[s]k=v" the scan steps
            // over "a" and "b", takes section "s" and then finds k=v.
            ++at;
        } else {
            const std::string key = Trimmed(text.substr(at, sign - at));
            // Further "=" signs and blanks are skipped, so "k== v" gives "v". Line ends are not,
            // so "k=" before a line end gives an empty value.
            const std::size_t begin = std::min(text.find_first_not_of(" \t=", sign), text.size());
            at = text.find_first_of("\n\r#;", begin);
            std::string value = Trimmed(text.substr(begin, at - begin));
            // The size check keeps a lone quotation mark from counting as both ends of a pair.
            if (value.size() >= 2 && value[0] == value.back() && (value[0] == '"' || value[0] == '\''))
                value = value.substr(1, value.size() - 2);
            pairs.push_back({section, key, value});
        }
    }
    return pairs;
}

void CheckScanner(const std::string& text) {
    IniScanner scanner(text);
    for (const auto& [section, key, value] : ScanSlowly(text)) {
        const std::optional<IniScanner::Pair> pair = scanner.Next();
        ZORV_ASSERT(pair && pair->section == section && pair->key == key && pair->value == value);
    }
    // The scanner must also stop where the slow scan does, without an extra pair.
    ZORV_ASSERT(!scanner.Next());
}

/// Whatever a write removes lies between an "=" and the end of that line.
void CheckNothingIsLost(std::string_view before, std::string_view after) {
    const auto keptFront =
        static_cast<std::size_t>(std::ranges::mismatch(before, after).in1 - before.begin());
    std::string_view removed = before.substr(keptFront);
    // The common front is cut from both before the tails are compared, so that no byte counts
    // twice. From "k=old" to "k=new" the front is 2 bytes, "old" was removed, and the "=" at 1
    // lies before it.
    after.remove_prefix(keptFront);
    while (!removed.empty() && after.ends_with(removed.back())) {
        removed.remove_suffix(1);
        after.remove_suffix(1);
    }
    const std::size_t lineBegin = before.substr(0, keptFront).find_last_of("\r\n") + 1;
    ZORV_ASSERT(removed.empty() ||
                (removed.find_first_of("\r\n") == kNowhere && before.find('=', lineBegin) < keptFront));
}

// The results are ignored: the reads only have to get through arbitrary text.
void ReadAsEveryType(const ConfigKey& key) {
    int numbers[6];
    GetConfigInt(kPath, key, 0, true);
    GetConfigInt64(kPath, key, 0, false);
    GetConfigFloat(kPath, key, 0, false);
    GetConfigBool(kPath, key, false, false);
    GetConfigVector2(kPath, key, {}, false);
    GetConfigVector4(kPath, key, {}, false);
    GetConfigColor(kPath, key, 0, false);
    GetConfigIntArray(kPath, key, numbers, false);
}

void Fuzz(ByteReader input) {
    const std::string section(input.ReadTerminatedText());
    const std::string key(input.ReadTerminatedText());
    const std::string value(input.ReadTerminatedText());
    const std::string before(input.ReadText(input.Remaining()));
    CheckScanner(before);

    // A reference to the stored file, so it shows what the write below does to it.
    const std::string& after = gProvider.files[kPath] = before;
    const bool written = WriteConfigValue(kPath, section.c_str(), key.c_str(), value.c_str());
    // A write that reports failure must leave the file exactly as it was.
    ZORV_ASSERT(written ? after.find('=' + value) != kNowhere : after == before);
    CheckNothingIsLost(before, after);
    ReadAsEveryType({section.c_str(), key.c_str()});
}

} // namespace
} // namespace Zorv

void RegisterRequiredFileProviders() {
    Zorv::File::RegisterFileProvider(&Zorv::gProvider);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // libFuzzer calls this once, before the first input.
    Zorv::Logger::SetGlobalLevel(Zorv::kLogAlways);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, std::size_t size) {
    Zorv::Fuzz(Zorv::ByteReader(data, size));
    return 0;
}
