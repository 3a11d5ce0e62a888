// Source modules: the file is read whole into a buffer of the loader's own (reused from one
// module to the next), the comments blanked and the statements compiled.
#include "host/module_loader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/module_compiler.h"
#include "host/configuration.h"
#include "host/module_table.h"
#include "host/platform/files.h"

namespace {
constexpr int FILE_NAME_LIMIT = 511;
constexpr int READ_ATTEMPTS = 100;
std::vector<char> module_text;
}  // namespace

void load_module_file(const char* path, HandleList* statements)
{
    parse_line = 1;
    std::string file_name = std::string(configuration.module_dir) + "\\" + path;
    if (file_name.size() > FILE_NAME_LIMIT)
        file_name.resize(FILE_NAME_LIMIT);
    for (char& c : file_name)
        if (c == '/')
            c = '\\';
    std::FILE* file = std::fopen(native_path(file_name.c_str()).c_str(), "rb");
    if (!file)
        raise_parse_error(1165, "ファイルオープン不正 '%s'", file_name.c_str());
    std::fseek(file, 0, SEEK_END);
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (length < 0)
        length = 0;
    try {
        if (module_text.size() < static_cast<size_t>(length) + 20)
            module_text.resize(static_cast<size_t>(length) + 20);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        raise_eval_error(1400, "メモリ領域を取得できません");
    }
    size_t used = 0;
    for (int i = 0; i < READ_ATTEMPTS && used < static_cast<size_t>(length); i++) {
        size_t n = std::fread(module_text.data() + used, 1, static_cast<size_t>(length) - used, file);
        if (n == 0)
            break;
        used += n;
    }
    std::fclose(file);
    module_text[used] = 0;
    compile_module(module_text.data(), loading_module, statements);
}

void load_all_modules(HandleList* statements)
{
    int n = module_count();
    for (int i = 0; i < n; i++) {
        loading_module = i;
        load_module_file(module_path(i), statements);
    }
}
