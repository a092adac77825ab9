#pragma once

#include "mivo/mivo_interface.h"

#include <iosfwd>

// The JSON text of an event. No function here reads or changes a stream's formatting state or locale.

namespace mivo::detail {

/// True for the bytes 0x01 to 0x1F.
MIVO_EXPORT bool is_control(char byte);
/// Whether the text holds a control byte, a quotation mark or a backslash.
MIVO_EXPORT bool needs_esc(const char* text, unsigned long length);

/// Writes the text with those bytes escaped. Every other byte passes, NUL included.
MIVO_EXPORT void json_esc(std::ostream& out, const char* text, unsigned long length);
/// Writes `"key":"value"`, both escaped.
MIVO_EXPORT void json_kv(std::ostream& out, const char* key, unsigned long keyLength, const char* value,
                         unsigned long valueLength);

/// Writes the pairs of a data text (see MivoEvent::getData) with commas between them. An incomplete pair at
/// the end is left out with a warning.
MIVO_EXPORT void translate_data(const std::string& dataText, std::ostream& out);

/// One object without blanks: "messageType", "timestamp", "hostname", "application" and then the event's
/// pairs. Every value is a string.
MIVO_EXPORT void translate_event(const MivoEvent& event, const char* hostname, const char* application,
                                 std::ostream& out);
MIVO_EXPORT std::string translate_event(const MivoEvent& event, const char* hostname,
                                        const char* application);

} // namespace mivo::detail
