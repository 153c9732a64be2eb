// Status codes. Success is zero; every failure is negative.
#pragma once

#include <cstdint>

enum : int32_t {
    B_OK = 0,
    B_ERROR = -1,
    B_NO_MEMORY = -2,
    B_BAD_VALUE = -3,
    B_BAD_INDEX = -4,
    B_BAD_TYPE = -5,
    B_NAME_NOT_FOUND = -6,
    B_NOT_ALLOWED = -7,
    B_BUSY = -8,
    B_UNSUPPORTED = -9,
    B_BAD_THREAD_ID = -10,
    B_IO_ERROR = -11,
    B_ENTRY_NOT_FOUND = -12,
    B_FILE_EXISTS = -13,
    B_INTERRUPTED = -14,
    B_TIMED_OUT = -15,
};
