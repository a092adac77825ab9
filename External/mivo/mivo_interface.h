#pragma once

#include "mivo/Export.h"

#include <cstdint>
#include <map>
#include <string>

namespace mivo {

/// One telemetry event: its kind, the time of its construction and texts by key. For one thread at a time.
///
/// Values are stored without their unwanted bytes; keys and the table name are stored as given.
class MIVO_EXPORT MivoEvent {
public:
    explicit MivoEvent(const std::string& tableName);

    /// Removes the values. The table name and the timestamp stay.
    void clear();

    /// For a key that is present, `add` keeps the first value and logs a warning; `set` replaces it.
    void add(const std::string& key, const std::string& value);
    void set(const std::string& key, const std::string& value);

    /// The number as fixed-point text with four decimals, the same in every locale.
    void add(const std::string& key, float value);
    void add(const std::string& key, double value);
    void set(const std::string& key, float value);
    void set(const std::string& key, double value);

    /// The same with that many decimals, up to the 1,074 that a double can have.
    void addReal(const std::string& key, float value, unsigned long decimals);
    void addReal(const std::string& key, double value, unsigned long decimals);
    void setReal(const std::string& key, float value, unsigned long decimals);
    void setReal(const std::string& key, double value, unsigned long decimals);

    /// The stored value, valid until it is changed; null for an absent key.
    const char* operator[](const std::string& key) const;

    std::string getTableName() const;
    /// The data text: each key and then its value, each followed by a NUL, in the byte order of the keys.
    std::string getData() const;
    /// As currentTimeMillis.
    std::int64_t getTimestamp() const;

private:
    std::string mTableName;
    std::map<std::string, std::string> mData;
    std::int64_t mTimestamp;
};

/// Milliseconds since 1970-01-01 00:00 UTC.
MIVO_EXPORT std::int64_t currentTimeMillis();

/// The unwanted bytes are 0 to 3, line feed and carriage return.
MIVO_EXPORT bool isUnwantedChar(char byte);
MIVO_EXPORT bool hasUnwantedChars(const std::string& text);

/// Removes the unwanted bytes.
MIVO_EXPORT void cleanString(std::string& text);
/// Returns `in` when it is clean, and leaves `out` alone. Otherwise returns `out`, now a cleaned copy.
MIVO_EXPORT const std::string& cleanString(const std::string& in, std::string& out);

} // namespace mivo
