/*
 * Stores an event's values as cleaned text in a sorted map and flattens them into the data text.
 * The overloads for numbers format their value first and then go through the string versions of
 * add and set, so the rules for duplicate keys and unwanted bytes are kept in one place.
 */
#include "mivo/mivo_interface.h"

#include "mivo/LogFormat.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>

namespace mivo {
namespace {

constexpr unsigned long kDefaultDecimals = 4;

std::string FixedPointText(double value, unsigned long decimals) {
    using Limits = std::numeric_limits<double>;
    // For an IEEE double this is 53 + 1021 = 1074. With 309 whole digits, the sign and the point,
    // the longest text fits the buffer, which is why the result of to_chars is not checked for an
    // error.
    constexpr unsigned long kMaxDecimals = Limits::digits - Limits::min_exponent;
    constexpr std::size_t kMaxWholeDigits = Limits::max_exponent10 + 1;

    char text[sizeof "-." + kMaxWholeDigits + kMaxDecimals];
    // The limit is applied before the cast, since a huge count could turn negative as an int.
    const int precision = static_cast<int>(std::min(decimals, kMaxDecimals));
    return {text, std::to_chars(text, std::end(text), value, std::chars_format::fixed, precision).ptr};
}

} // namespace

MivoEvent::MivoEvent(const std::string& tableName) : mTableName(tableName), mTimestamp(currentTimeMillis()) {}

void MivoEvent::clear() {
    mData.clear();
}

void MivoEvent::add(const std::string& key, const std::string& value) {
    std::string cleaned;
    // cleanString returns either the argument or the local copy, and both outlive the insertion.
    // For a key that is present, try_emplace changes nothing and reports false.
    if (!mData.try_emplace(key, cleanString(value, cleaned)).second)
        detail::logWarning("MivoEvent::add: Keeping the first value of key: %1%", key);
}

void MivoEvent::set(const std::string& key, const std::string& value) {
    std::string cleaned;
    mData.insert_or_assign(key, cleanString(value, cleaned));
}

void MivoEvent::add(const std::string& key, float value) {
    addReal(key, value, kDefaultDecimals);
}

void MivoEvent::add(const std::string& key, double value) {
    addReal(key, value, kDefaultDecimals);
}

void MivoEvent::set(const std::string& key, float value) {
    setReal(key, value, kDefaultDecimals);
}

void MivoEvent::set(const std::string& key, double value) {
    setReal(key, value, kDefaultDecimals);
}

void MivoEvent::addReal(const std::string& key, float value, unsigned long decimals) {
    // Widening is exact, so the text shows the float's real value: 0.1f with ten decimals gives
    // 0.1000000015.
    addReal(key, double{value}, decimals);
}

void MivoEvent::addReal(const std::string& key, double value, unsigned long decimals) {
    add(key, FixedPointText(value, decimals));
}

void MivoEvent::setReal(const std::string& key, float value, unsigned long decimals) {
    setReal(key, double{value}, decimals);
}

void MivoEvent::setReal(const std::string& key, double value, unsigned long decimals) {
    set(key, FixedPointText(value, decimals));
}

const char* MivoEvent::operator[](const std::string& key) const {
    const auto found = mData.find(key);
    return found == mData.end() ? nullptr : found->second.c_str();
}

std::string MivoEvent::getTableName() const {
    return mTableName;
}

std::string MivoEvent::getData() const {
    std::size_t size = 0;
    // The 2 counts the NUL after the key and the one after the value.
    for (const auto& [key, value] : mData)
        size += key.size() + value.size() + 2;

    std::string text(size, '\0');
    char* cursor = text.data();
    for (const auto& [key, value] : mData) {
        // The text is filled with NULs beforehand, so stepping one byte further leaves the
        // terminator in place. The pairs a=1 and bc=23 take 4 + 6 = 10 bytes.
        cursor += key.copy(cursor, key.size()) + 1;
        cursor += value.copy(cursor, value.size()) + 1;
    }
    return text;
}

std::int64_t MivoEvent::getTimestamp() const {
    return mTimestamp;
}

std::int64_t currentTimeMillis() {
    using namespace std::chrono;
    // The system clock can be set back, so a later event may carry an earlier timestamp.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool isUnwantedChar(char byte) {
    // Without the cast, a signed char such as 0xC3 would be negative, count as 3 or less, and
    // UTF-8 text would lose bytes.
    return static_cast<unsigned char>(byte) <= 3 || byte == '\n' || byte == '\r';
}

bool hasUnwantedChars(const std::string& text) {
    return std::ranges::any_of(text, isUnwantedChar);
}

void cleanString(std::string& text) {
    std::erase_if(text, isUnwantedChar);
}

const std::string& cleanString(const std::string& in, std::string& out) {
    if (!hasUnwantedChars(in))
        return in;
    out = in;
    cleanString(out);
    return out;
}

} // namespace mivo
