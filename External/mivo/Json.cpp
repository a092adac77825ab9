/*
 * Turns an event into JSON text by appending to one string, which the stream variants then write
 * in a single call. Text passes through an escaper that copies runs of plain bytes whole and
 * replaces only the bytes that a predicate picks. An event's object starts with four fixed pairs,
 * and the pairs cut from its data text follow them.
 */
#include "mivo/Json.h"

#include "mivo/Logger.h"

#include <algorithm>
#include <ostream>
#include <string_view>

namespace mivo::detail {
namespace {

/// Room for the four fixed pairs of a usual event and the punctuation of its own.
constexpr std::size_t kUsualOverhead = 256;

bool NeedsEscape(char byte) {
    return is_control(byte) || byte == '"' || byte == '\\';
}

void AppendEscape(std::string& out, char byte) {
    constexpr std::string_view kNamedBytes = "\\\"\b\t\n\f\r";
    constexpr std::string_view kNames = "\\\"btnfr";
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";

    if (const std::size_t index = kNamedBytes.find(byte); index != std::string_view::npos)
        out += {'\\', kNames[index]};
    else
        out += {'\\', 'u', '0', '0', kHexDigits[byte / 16], kHexDigits[byte % 16]};
}

template <auto kIsEscaped = NeedsEscape>
void AppendEscaped(std::string& out, std::string_view text) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only here is the plain run since the last escape copied; the rest of the text follows
        // after the loop.
        if (kIsEscaped(text[i])) [[unlikely]] {
            out += text.substr(written, i - written);
            AppendEscape(out, text[i]);
            written = i + 1;
        }
    }
    out += text.substr(written);
}

bool IsForbiddenInString(char byte) {
    return byte == '\0' || NeedsEscape(byte);
}

void AppendPair(std::string& out, std::string_view key, std::string_view value) {
    out += '"';
    AppendEscaped(out, key);
    out += "\":\"";
    AppendEscaped(out, value);
    out += '"';
}

/// Every pair but one at the very start of `out` gets a comma in front.
void AppendData(std::string& out, std::string_view data) {
    // With "a\0b\0c\0", the first round finds the NULs at 1 and 3, writes "a":"b" and drops 4
    // bytes. The rest, "c\0", has no second NUL, so it ends the loop with the warning.
    while (!data.empty()) {
        const std::size_t keyEnd = data.find('\0');
        const std::size_t valueEnd = keyEnd == std::string_view::npos ? keyEnd : data.find('\0', keyEnd + 1);
        if (valueEnd == std::string_view::npos) {
            logWarning("translate_data: invalid format, truncated?");
            return;
        }
        if (!out.empty())
            out += ',';
        AppendPair(out, data.substr(0, keyEnd), data.substr(keyEnd + 1, valueEnd - keyEnd - 1));
        data.remove_prefix(valueEnd + 1);
    }
}

void Write(std::ostream& out, const std::string& text) {
    out.write(text.data(), std::ssize(text));
}

} // namespace

bool is_control(char byte) {
    // Bytes from 0x80 up fail one of the two comparisons whether char is signed or not, so UTF-8
    // sequences pass through unescaped.
    return byte >= 0x01 && byte <= 0x1F;
}

bool needs_esc(const char* text, unsigned long length) {
    return std::any_of(text, text + length, NeedsEscape);
}

void json_esc(std::ostream& out, const char* text, unsigned long length) {
    std::string json;
    AppendEscaped(json, {text, length});
    Write(out, json);
}

void json_kv(std::ostream& out, const char* key, unsigned long keyLength, const char* value,
             unsigned long valueLength) {
    std::string json;
    AppendPair(json, {key, keyLength}, {value, valueLength});
    Write(out, json);
}

void translate_data(const std::string& dataText, std::ostream& out) {
    std::string json;
    AppendData(json, dataText);
    Write(out, json);
}

void translate_event(const MivoEvent& event, const char* hostname, const char* application,
                     std::ostream& out) {
    Write(out, translate_event(event, hostname, application));
}

std::string translate_event(const MivoEvent& event, const char* hostname, const char* application) {
    const std::string data = event.getData();
    std::string json;
    json.reserve(data.size() + kUsualOverhead);

    json += R"({"messageType":")";
    // The one text that can bring a NUL this far, which would spoil the whole batch for its reader.
    AppendEscaped<IsForbiddenInString>(json, event.getTableName());
    json += R"(","timestamp":")";
    json += std::to_string(event.getTimestamp());
    json += R"(","hostname":")";
    AppendEscaped(json, hostname);
    json += R"(","application":")";
    AppendEscaped(json, application);
    json += '"';
    AppendData(json, data);
    json += '}';
    return json;
}

} // namespace mivo::detail
