// Type codes of message fields.
#pragma once

#include <SupportDefs.h>

enum : uint32 {
    B_ANY_TYPE = 0x414e5954,    // 'ANYT'
    B_BOOL_TYPE = 0x424f4f4c,   // 'BOOL'
    B_INT32_TYPE = 0x4c4f4e47,  // 'LONG'
    B_INT64_TYPE = 0x4c4c4e47,  // 'LLNG'
    B_FLOAT_TYPE = 0x464c4f54,  // 'FLOT'
    B_STRING_TYPE = 0x43535452, // 'CSTR'
    B_RAW_TYPE = 0x52415754,    // 'RAWT'
    B_MIME_TYPE = 0x4d494d45,   // 'MIME': data named by its MIME type, as on the clipboard
};
