#include "../RecordingPatcher.h"
