#pragma once

#include "ZorvStandard/Types.h"

// The names of the enumerations' values, cut to fit `size` and always terminated.

/// A type above 37 or below 0 is called "VANTORMESSAGETYPE_INVALID". Returns 1.
int Vantor_MessageTypeToString(int type, char* buffer, uint_size size);

/// A value outside the enumeration gives the empty text and 0.
int Vantor_ProcessTypeToString(int type, char* buffer, uint_size size);
int Vantor_ErrorTypeToString(int type, char* buffer, uint_size size);

/// Room for any of the names.
inline constexpr uint_size kVantorNameSize = 80;
