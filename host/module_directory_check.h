// The module directory check: a digest of every module file below a directory with its
// last-write time and size, compared with the digest the configuration pins.
#pragma once
#include <string>

// The listing text of the module files below dir: one "path;time;size\n" line each, sorted
// by path. A file time without calendar form prints "FileTimeToSystemTime Error\n" and ends
// the process with exit code 2.
std::string module_listing_text(const char* dir);
// True when the listing digest of dir is exactly expected.
bool module_directory_matches(const char* dir, const char* expected);
