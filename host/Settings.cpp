#include "Settings.h"

Settings defaults = { 5, 5, 5 };
Settings* settings = nullptr;
