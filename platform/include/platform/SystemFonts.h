// Whether the system fonts can be drawn. Part of the platform's interface for hosts: a host
// that shows text to the user asks first, since without a font file every string measures
// and draws as nothing.
#pragma once

#include <string>

namespace platform {

// Why no font could be loaded (for instance that fontconfig found none), or empty when the
// system fonts are there.
std::string FontError();

} // namespace platform
