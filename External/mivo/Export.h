#pragma once

/// Marks a class or function as exported from the shared library.
#define MIVO_EXPORT [[gnu::visibility("default")]]
