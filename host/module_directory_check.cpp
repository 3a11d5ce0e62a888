// Module files are the .js and .jo files (any case) below the directory, recursively; the
// listing keeps the directory text as configured and joins names with '\'.
#include "host/module_directory_check.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/directory.h"
#include "host/sha256.h"

namespace {

// Builds a text of path, time and size for the module files of a directory tree and compares its
// SHA-256 digest with an expected one. list_module_files collects the entries recursively,
// module_listing_text sorts and joins them, and module_directory_matches digests the result. Each
// separator, number format and the sort order is part of the digested text, so changing one
// changes the digest of an unchanged directory.
struct ListedFile {
    std::string path;
    std::string time;
    std::string size;
};

bool is_module_file_name(const std::string& name)
{
    size_t dot = name.rfind('.');
    // The dot and two letters make 3: "main.js" has 7 characters with its dot at 4, while "a.json"
    // gives 5 and is refused.
    if (dot == std::string::npos || name.size() - dot != 3)
        return false;
    char a = name[dot + 1], b = name[dot + 2];
    return (a == 'j' || a == 'J') && (b == 'o' || b == 'O' || b == 's' || b == 'S');
}

void list_module_files(std::vector<ListedFile>* files, const std::string& dir)
{
    // Drops one trailing backslash so that joining does not double it: "mods\" and "mods" list the
    // same paths.
    std::string prefix = !dir.empty() && dir.back() == '\\' ? dir.substr(0, dir.size() - 1) : dir;
    std::vector<DirectoryEntry> entries;
    if (!list_directory(prefix.substr(0, 509).c_str(), &entries))
        return;
    for (const DirectoryEntry& entry : entries) {
        // Tested before the name, so a directory called "x.js" is entered and not listed as a
        // file.
        if (entry.is_directory) {
            list_module_files(files, prefix + "\\" + entry.name);
            continue;
        }
        if (!is_module_file_name(entry.name))
            continue;
        CalendarTime t;
        if (!file_time_to_calendar(entry.write_seconds, &t)) {
            std::fputs("FileTimeToSystemTime Error\n", stdout);
            std::fflush(stdout);
            std::exit(2);
        }
        // An hour of 20 is therefore printed as 29.
        char time_text[64], size_text[32];
        // The listing shows the hour 9 hours on, with no carry into the day.
        std::snprintf(time_text, sizeof time_text, "%d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour + 9,
                      t.minute, t.second);
        // The size is printed as two signed 32-bit halves, high then low: 5368709120 gives
        // "1:1073741824" and 3000000000 gives "0:-1294967296".
        std::snprintf(size_text, sizeof size_text, "%" PRId32 ":%" PRId32, static_cast<int32_t>(entry.size >> 32),
                      static_cast<int32_t>(static_cast<uint32_t>(entry.size)));
        files->push_back(ListedFile{prefix + "\\" + entry.name, time_text, size_text});
    }
}

}  // namespace

std::string module_listing_text(const char* dir)
{
    std::vector<ListedFile> files;
    list_module_files(&files, dir);
    // Sorting the whole tree at once keeps the digest independent of the order in which
    // directories return their entries.
    std::sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) {
        return std::strcmp(a.path.c_str(), b.path.c_str()) < 0;  // strcmp compares unsigned bytes
    });
    std::string listing;
    for (const ListedFile& f : files) {
        std::string line = f.path + ";" + f.time + ";" + f.size + "\n";
        // A line over 1023 bytes loses its end, newline included, and the next line follows
        // directly.
        listing += line.substr(0, 1023);
    }
    return listing;
}

bool module_directory_matches(const char* dir, const char* expected)
{
    std::string listing = module_listing_text(dir);
    return sha256_hex(listing.data(), listing.size()) == expected;
}
