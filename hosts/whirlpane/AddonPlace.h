// Whether an add-on file may be loaded: loading runs its code as the user, so nobody else may
// have been able to put it where it is or change it.
#pragma once

#include <string>

// The rule that ssh and sudo apply to their files: the file and every folder above it belong
// to the user or to root, and nobody else can change them. True with the file's real path in
// `resolved`, which is what is to be loaded; false with one line saying why not.
bool CheckAddonPlace(const std::string& path, std::string* resolved, std::string* why);
