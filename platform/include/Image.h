// Loaded images (executables and add-ons).
#pragma once

#include <SupportDefs.h>

typedef int32 image_id;
