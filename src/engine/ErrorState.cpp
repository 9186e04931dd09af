/*
 * Stores one error code per thread, starting as Ok, without any locking.
 */
#include "engine/ErrorState.h"

namespace sonavel::engine {

namespace {
thread_local ErrorCode t_lastError = ErrorCode::Ok;
}

void setLastError(ErrorCode code) {
    t_lastError = code;
}
ErrorCode lastError() {
    return t_lastError;
}

} // namespace sonavel::engine
