// Whether the GPU path is worth taking: SDL's accelerated renderer is no GPU where Mesa
// rasterizes on the CPU (RendererChoice.cpp).
#pragma once

namespace platform {

// Whether an OpenGL renderer string names one of Mesa's software rasterizers.
bool IsSoftwareRasterizer(const char* glRenderer);

} // namespace platform
