#pragma once
// The calling thread's last error code. Every engine operation sets it: Ok on success,
// the reason on failure. Thread-local, so threads never see each other's errors.

#include "engine/Engine.h"

namespace sonavel::engine {

void setLastError(ErrorCode code);
ErrorCode lastError();

// Sets `code` and returns `value`: keeps failure paths one line long.
template <typename T> T failWith(ErrorCode code, T value) {
    setLastError(code);
    return value;
}

} // namespace sonavel::engine
