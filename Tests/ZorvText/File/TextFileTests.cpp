#include "ZorvText/File/TextFile.h"

#include "Support/Fifos.h"
#include "Support/Files.h"
#include "Support/LogCapture.h"
#include "Support/Processes.h"
#include "ZorvText/File/Locale.h"
#include "ZorvText/File/TextEncoding.h"
#include "ZorvText/Translation/Translation.h"

#include <gmock/gmock.h>

#include <clocale>
#include <filesystem>

namespace Zorv {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

TEST(TextEncoding, DropsTheUTF8MarkAndTerminates) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"\xEF\xBB\xBF", ""},     {"\xEF\xBB\xBFx\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
        {"\xFE", "\xFE"}, {"\xEF\xBB", "\xEF\xBB"}, {"a\0\xFF\r"s, "a\0\xFF\r"s},
    };
    for (const auto& [bytes, text] : cases) {
        std::vector<char> out(20, '?');
        EXPECT_TRUE(BufferToUTF8(bytes.data(), bytes.size(), out));
        EXPECT_EQ(std::string(out.begin(), out.end()), text + '\0');
    }
}

TEST(TextEncoding, RefusesUTF16InEitherOrder) {
    Testing::LogCapture log("#L|#G|#M");
    for (const char* bytes : {"\xFE\xFF\0a", "\xFF\xFEx\0"}) {
        std::vector<char> out = {'?'};
        EXPECT_FALSE(BufferToUTF8(bytes, 4, out));
        EXPECT_THAT(out, testing::ElementsAre('?'));
        EXPECT_THAT(log.TakeText(),
                    testing::EndsWith("ERROR|DBG|UTF16 is currently not supported as a file format.\n"));
    }
}

TEST(TextFile, CutsLines) {
    const std::pair<std::string, Lines> cases[] = {
        {"", {""}},
        {"a\nb\n", {"a", "b", ""}},
        {"a\r\n\r\nx\ry", {"a", "", "xy"}},
        {"ab\0cd\nef"s, {"ab"}},
        {"\xEF\xBB\xBFone\ntwo", {"one", "two"}},
    };
    for (const auto& [bytes, lines] : cases) {
        Testing::WriteFile("text", bytes);
        const std::unique_ptr<const TextFile> file(TextFile::Open("text"));
        ASSERT_TRUE(file);
        EXPECT_EQ(Lines(file->GetLines().begin(), file->GetLines().end()), lines);
    }
}

TEST(TextFile, OpensOnlyReadableText) {
    Testing::WriteFile("folder/wide", "\xFF\xFEx\0"s);
    for (const char* path : {"missing", "folder", "folder/wide"})
        EXPECT_EQ(TextFile::Open(path), nullptr) << path;
}

TEST(TextFile, NeitherOpenNorAppendWaitsOnAFifoOrTouchesADevice) {
    const Testing::PathCall calls[] = {
        {"open",
         [](const char* path) {
             const std::unique_ptr<const TextFile> file(TextFile::Open(path));
             EXPECT_TRUE(!file || std::string_view(file->GetLines().front()) == "text");
             return file != nullptr;
         }},
        {"append", [](const char* path) { return TextFile::AppendLine(path, "line"); }},
    };
    Testing::ExpectFifosAndDevicesRefused(calls);
    for (const Testing::PathCall& call : calls)
        Testing::ExpectNoWaitWhileAFifoSwapsIn(call, std::string("swapped-") + call.name, "text\n");
}

TEST(TextFile, AppendsLinesAndReportsFailure) {
    EXPECT_FALSE(TextFile::AppendLine("folder/text", "lost"));
    EXPECT_EQ(Testing::CountEntries("."), 0);

    std::filesystem::create_directory("folder");
    EXPECT_TRUE(TextFile::AppendLine("folder\\text", "one"));
    EXPECT_TRUE(TextFile::AppendLine("folder/text", ""));
    EXPECT_EQ(Testing::ReadFile("folder/text"), "one\n\n");
    Testing::InChildProcess([] {
        Testing::LimitFileSize(4);
        EXPECT_FALSE(TextFile::AppendLine("folder/text", "fails only on closing"));
    });
    EXPECT_EQ(Testing::ReadFile("folder/text"), "one\n\n");
}

/// Makes en_US and pt the only locales besides the C library's own.
class Locale : public testing::Test {
protected:
    Locale() {
        for (const char* name : {"en_US.UTF-8", "pt.UTF-8"})
            std::filesystem::create_directory_symlink("/usr/lib/locale/C.utf8", name);
        setenv("LOCPATH", Testing::Absolute(".").c_str(), 1);
    }
    ~Locale() override {
        unsetenv("LOCPATH");
        std::setlocale(LC_CTYPE, "C");
    }

    static std::string Failed(const std::string& name) {
        return "  WARN|DBG;LOC|Failed to set the locale to \"" + name + ".UTF-8\".\n";
    }
    static std::string Changed(const std::string& name) {
        return "  OKAY|GEN;LOC|Locale changed from \"C\" to \"" + name + ".UTF-8\".\n";
    }

    Testing::LogCapture mLog{"#L|#G|#M"};
};

TEST_F(Locale, TriesTheNameThenTheLanguageThenItsStandIn) {
    const std::string longName(300, 'x');
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"en_us", "en_US.UTF-8", Changed("en_us")},
        {"EN_us", "en_US.UTF-8", Changed("EN_us")},
        {"pt-br", "pt.UTF-8", Failed("pt-br") + Changed("pt")},
        {"VI_vn", "en_US.UTF-8", Failed("VI_vn") + Failed("VI") + Changed("en_us")},
        {"zh", "C", Failed("zh") + Failed("zh_tw") + Failed("zh")},
        {"fr", "C", Failed("fr")},
        {longName, "C", Failed(longName)},
    };
    for (const auto& [name, locale, log] : cases) {
        std::setlocale(LC_CTYPE, "C");
        EXPECT_EQ(SetLocale(name.c_str()), locale != "C") << name;
        EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), locale);
        EXPECT_EQ(mLog.TakeText(), log);
    }
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(Locale, TheTurkishLetterIChangesNoLookup) {
    Testing::RunCommand("localedef -i tr_TR -f UTF-8 ./tr_TR.UTF-8");
    ASSERT_TRUE(SetLocale("tr_tr"));

    constexpr std::string_view kLine = R"(tr "QUIT" = "found")";
    Translation::Table table;
    std::string value;
    EXPECT_TRUE(table.Load(kLine.data(), kLine.size()) && table.Find("quit", value));
    EXPECT_TRUE(SetLocale("ID"));
}

} // namespace
} // namespace Zorv
