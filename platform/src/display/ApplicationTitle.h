// The name under which the application's windows appear on the desktop (window lists, task
// bars, window switchers), whatever the module calls the screen it opens.
#pragma once

namespace platform {

constexpr const char* kApplicationTitle = "Whirlpane";

} // namespace platform
