#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "host/picture.h"

// The application's resources folder and the pictures read from it.

// Folders searched for resources, in order: "resources" beside the
// executable (the build tree), then the installed data folder
// (share/driftpane/resources, found relative to the executable).
std::vector<std::filesystem::path> ResourceFolders();

// Reads the picture `name`.png from the first of `folders` that has such a
// file. Returns nullptr when none can be read, with the reason in *error.
host::PicturePtr LoadResourcePicture(const std::string& name, const std::vector<std::filesystem::path>& folders,
                                     std::string* error = nullptr);

// The pumpkin picture of the demonstration content. Read on first use and
// kept for the life of the process; nullptr (with a message on stderr) while
// it cannot be read, and the next call tries again.
host::PicturePtr PumpkinPicture();
