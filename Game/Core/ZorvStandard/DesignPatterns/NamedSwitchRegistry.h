#pragma once

// The process-wide table of boolean switches. Names are case-sensitive. One thread uses the table, and the
// flags that watch it, at a time.

namespace Zorv {

/// Starts with an empty table, in place of any earlier one.
void CreateNamedSwitchRegistry();
void DestroyNamedSwitchRegistry();

/// False for an unknown switch, and without a table.
///
/// A `changed` flag that is not null is cleared now and raised by every later SetNamedSwitch of that name.
/// It stays the caller's and must live as long as the table.
bool GetNamedSwitch(const char* name, bool* changed);

/// Raises the switch's flags, also when the value stays the same. False without a table.
bool SetNamedSwitch(const char* name, bool value);

} // namespace Zorv
