// What the storage kit reports for a failed system call.
#pragma once

#include <SupportDefs.h>

#include <cerrno>

namespace platform {

// Leaves errno alone, which BEntry::MoveTo relies on when it tests for EXDEV after calling this.
// EXDEV itself has no case and becomes B_IO_ERROR, like other errors not listed.
inline status_t StatusFromErrno(int error)
{
    switch (error) {
    case 0:
        return B_OK;
    case ENOENT:
    case ENOTDIR:
        return B_ENTRY_NOT_FOUND;
    case EEXIST:
    case ENOTEMPTY:
        return B_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
        return B_NOT_ALLOWED;
    case ENOMEM:
        return B_NO_MEMORY;
    case EINVAL:
    case ENAMETOOLONG:
    case ELOOP:
        return B_BAD_VALUE;
    default:
        return B_IO_ERROR;
    }
}

} // namespace platform
