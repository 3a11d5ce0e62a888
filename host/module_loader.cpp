// Module files: the file name is MODULE_DIR, '\' and the path; a request's module must
// resolve to a file inside MODULE_DIR.
#include "host/module_loader.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/values/buffer_sizes.h"
#include "engine/values/errors.h"
#include "engine/values/global_variables.h"
#include "engine/compile/module_compiler.h"
#include "engine/values/value_cells.h"
#include "host/configuration.h"
#include "host/debugger_seams.h"
#include "host/module_image.h"
#include "host/module_table.h"
#include "host/request_reader.h"
#include "platform/files.h"

namespace {

// The limit applies to the joined name, separator included: a MODULE_DIR of 500 characters leaves
// 10 for the path (500 + 1 + 10 = 511).
constexpr size_t FILE_NAME_LIMIT = 511;
constexpr int32_t TOP_LEVEL_INLINE = buffer_size(512, 4);
uint32_t initial_items[TOP_LEVEL_INLINE];

// The whole file, NUL-ended; false when it cannot be opened.
bool read_whole_file(const std::string& native, std::vector<char>* text)
{
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (!file)
        return false;
    text->clear();
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text->insert(text->end(), chunk, chunk + n);
    std::fclose(file);
    // The added NUL is not part of the file: an empty file gives a vector of size 1, and an
    // image's length is taken as size() - 1.
    text->push_back(0);
    return true;
}

// A request's module must not leave MODULE_DIR through a link either.
bool resolves_inside_module_dir(const std::string& native_file)
{
    std::string dir = native_path(configuration.module_dir);
    char dir_real[PATH_MAX], file_real[PATH_MAX];
    if (!realpath(dir.empty() ? "." : dir.c_str(), dir_real) || !realpath(native_file.c_str(), file_real))
        return true;  // a missing file is refused by the open that follows
    size_t n = std::strlen(dir_real);
    // The character after the prefix must be a separator, or /srv/mod would also accept
    // /srv/modules/a.js. The root directory needs its own case because its '/' is already the
    // whole prefix.
    return std::strncmp(file_real, dir_real, n) == 0 && (file_real[n] == '/' || (n == 1 && dir_real[0] == '/'));
}

// Image globals: the image's names become globals holding undefined, each once.
void bind_image_globals(const std::vector<uint32_t>& ids)
{
    // Nothing can be found in an empty table, so the lookup is then skipped for the whole batch,
    // which relies on ids holding no duplicates.
    bool none_yet = globals.last < 0;
    for (uint32_t id : ids)
        if (none_yet || find_global(id) < 0)
            append_global(id, VALUE_UNDEFINED);
}

// A compiled image, from a file or delivered by the debugger: the same checks either way.
[[gnu::always_inline]] inline void place_image(const uint8_t* image, size_t length, HandleList* statements)
{
    set_image_bases();
    std::vector<uint32_t> image_globals;
    load_module_image(image, length, statements, &image_globals);
    // Binding waits until the image is loaded, so an image that raises adds no globals.
    bind_image_globals(image_globals);
}

}  // namespace

HandleList top_level_list = {TOP_LEVEL_INLINE, 0, 0, initial_items};
bool modules_loaded = false;

bool is_contained_module_path(const char* path, int length)
{
    // A NUL would end the path early wherever it is used as a C string, and the text checked here
    // would differ from the name opened.
    if (length <= 0 || std::memchr(path, 0, static_cast<size_t>(length)))
        return false;
    if (path[0] == '\\' || path[0] == '/' || (length >= 2 && path[1] == ':'))
        return false;
    int start = 0;
    // The loop goes one step past the last byte so that the final component is checked too. In
    // "a\..\b" the separator at 4 closes the component that began at 2, and the path is refused;
    // "a..b" passes.
    for (int i = 0; i <= length; i++) {
        if (i == length || path[i] == '\\' || path[i] == '/') {
            if (i - start == 2 && path[start] == '.' && path[start + 1] == '.')
                return false;
            start = i + 1;
        }
    }
    return true;
}

void load_module_file(const char* path, HandleList* statements)
{
    parse_line = 1;
    std::string name = configuration.module_dir[0] ? std::string(configuration.module_dir) + "\\" + path : path;
    for (char& c : name)
        if (c == '/')
            c = '\\';
    if (name.size() > FILE_NAME_LIMIT)
        raise_parse_error(ERR_FILE_OPEN_FAILED, name.c_str());
    std::string native = native_path(name.c_str());
    // The kind belongs to loading_module, not to path, so the caller sets loading_module first.
    int kind = module_kind(loading_module);
    bool from_request = kind == MODULE_KIND_REQUEST_SOURCE || kind == MODULE_KIND_REQUEST_IMAGE;
    static std::vector<char> text;
    // The link check comes before the open, and both failures raise the same error with the '\'
    // form of the name.
    if ((from_request && !resolves_inside_module_dir(native)) || !read_whole_file(native, &text))
        raise_parse_error(ERR_FILE_OPEN_FAILED, name.c_str());
    if (kind == MODULE_KIND_REQUEST_IMAGE) {
        place_image(reinterpret_cast<const uint8_t*>(text.data()), text.size() - 1, statements);
        return;
    }
    compile_module(text.data(), loading_module, statements);
}

#if SCRIPTRUN_DEBUGGER
void place_module_image(const uint8_t* image, size_t length, HandleList* statements)
{
    place_image(image, length, statements);
}
#endif

void load_all_modules(HandleList* statements)
{
    // Both the first data section and the preparation of the entry call come here; the later call
    // finds the work done.
    if (modules_loaded)
        return;
    for (int slot = 0; slot < module_count(); slot++) {
        loading_module = slot;
#if SCRIPTRUN_DEBUGGER
        if (!console_mode && use_debugger_modules && host_debugger_seams.fetch_module(statements))
            continue;
#endif
        load_module_file(module_path(slot), statements);
    }
    // Set only after the last slot, so a module that raises leaves it false.
    modules_loaded = true;
}
