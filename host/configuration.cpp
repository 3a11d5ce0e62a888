// Configuration lines: comments and blank lines skipped, keys folded to upper case, raw or
// processed values, and the effect of every key. Fatal errors end the run here.
#include "host/configuration.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "engine/values/character_classes.h"
#include "engine/values/errors.h"
#include "host/client_address.h"
#include "host/fatal_error.h"
#include "host/module_directory_check.h"
#include "host/module_table.h"
#include "platform/environment.h"
#include "platform/files.h"

Configuration configuration;
VarItemList var_items;

namespace {

constexpr int LINE_BUFFER_BYTES = 4096;
constexpr int COMMENT_CUT_LIMIT = 100;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// The C library's white space, which its number readers skip.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string trim_blanks(const char* begin, const char* end)
{
    while (begin < end && is_blank(*begin))
        begin++;
    while (end > begin && is_blank(end[-1]))
        end--;
    return std::string(begin, static_cast<size_t>(end - begin));
}

void store_cut(char* out, size_t size, const std::string& value)
{
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(out, value.data(), n);
    out[n] = 0;
}

// A quoted value ends at the next equal quote preceded by an even number of backslashes.
std::string read_quoted_value(const std::string& text)
{
    char quote = text[0];
    for (size_t i = 1; i < text.size(); i++) {
        if (text[i] != quote)
            continue;
        size_t backslashes = 0;
        while (i - backslashes > 1 && text[i - 1 - backslashes] == '\\')
            backslashes++;
        if (backslashes % 2 == 0)
            return text.substr(1, i - 1);
    }
    raise_fatal_error("Configのフォーマット不正");
}

// An unquoted value loses its comment: cut at the earlier of the last '#' and the last ';',
// again and again, at most COMMENT_CUT_LIMIT times.
std::string cut_comment(std::string text)
{
    for (int i = 0; i < COMMENT_CUT_LIMIT; i++) {
        size_t hash = text.rfind('#');
        size_t semicolon = text.rfind(';');
        if (hash == std::string::npos && semicolon == std::string::npos)
            break;
        size_t cut = hash == std::string::npos ? semicolon
                     : semicolon == std::string::npos ? hash
                     : std::min(hash, semicolon);
        text.resize(cut);
    }
    size_t end = text.size();
    while (end > 0 && is_blank(text[end - 1]))
        end--;
    text.resize(end);
    return text;
}

// A base-10 integer as the C library reads one: leading white space and a sign allowed,
// saturating at the 32-bit range. Anything after the number is fatal.
int32_t read_time_interval(const std::string& value)
{
    const char* p = value.c_str();
    while (is_space(*p))
        p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    if (!is_ascii_digit(*p)) {
        if (!value.empty())
            raise_fatal_error("configファイルのTIME_INTERVALは整数を設定してください。");
        return 0;
    }
    int64_t number = 0;
    while (is_ascii_digit(*p)) {
        if (number <= INT32_MAX)
            number = number * 10 + (*p - '0');
        p++;
    }
    if (*p != 0)
        raise_fatal_error("configファイルのTIME_INTERVALは整数を設定してください。");
    if (negative)
        return number > static_cast<int64_t>(INT32_MAX) + 1 ? INT32_MIN : static_cast<int32_t>(-number);
    return number > INT32_MAX ? INT32_MAX : static_cast<int32_t>(number);
}

void set_module_dir(const std::string& value)
{
    size_t marker = value.find(">>>");
    std::string dir = value.substr(0, marker);
    configuration.module_dir_digest = marker == std::string::npos ? std::string() : value.substr(marker + 3);
    // A pinned directory is checked as written, before its separators are turned to '\'.
    if (marker != std::string::npos && !module_directory_matches(dir.c_str(), configuration.module_dir_digest.c_str()))
        raise_fatal_error("JSモジュールのディレクトリの内容が変わっています。");
    store_cut(configuration.module_dir, sizeof configuration.module_dir, dir);
    for (char* c = configuration.module_dir; *c; c++)
        if (*c == '/')
            *c = '\\';
}

void include_module(const char* path)
{
    if (add_module_path(path, MODULE_KIND_SOURCE_PATH) < 0)
        raise_fatal_error("モジュール(.js、.jo)が多すぎます。125ファイル以下にしてください。");
}

// The processed value of a key: trimmed, then the text between quotes, or the text before
// a comment. An unclosed quote is fatal.
std::string process_configuration_value(const char* text)
{
    std::string value = trim_blanks(text, text + std::strlen(text));
    if (!value.empty() && (value[0] == '"' || value[0] == '\''))
        return read_quoted_value(value);
    return cut_comment(value);
}

// ENV: NAME=VALUE as it stands, or NAME+=VALUE joining ";VALUE" to a non-empty old value.
void apply_environment_setting(const char* value)
{
    const char* plus = std::strstr(value, "+=");
    if (!plus) {
        put_environment_text(value);
        return;
    }
    std::string name(value, static_cast<size_t>(plus - value));
    std::string added = trim_blanks(plus + 2, plus + 2 + std::strlen(plus + 2));
    const char* old = std::getenv(name.c_str());
    // Assembled in the message buffer, which bounds the text as it bounds every message.
    if (old && *old) {
        std::string kept = trim_blanks(old, old + std::strlen(old));
        std::snprintf(message_buffer, sizeof message_buffer, "%s=%s;%s", name.c_str(), kept.c_str(), added.c_str());
    } else {
        std::snprintf(message_buffer, sizeof message_buffer, "%s=%s", name.c_str(), added.c_str());
    }
    put_environment_text(message_buffer);
}

// A growing list that cannot get its room raises 1400 like every other allocation.
template <class List, class Item>
void append_item(List& list, Item&& item)
{
    try {
        list.push_back(std::forward<Item>(item));
    } catch (const std::bad_alloc&) {
        raise_eval_error(ERR_NO_MEMORY);
    }
}

}  // namespace

void reset_configuration()
{
    configuration.token_key[0] = 0;
    configuration.time_interval = 0;
    configuration.log_file[0] = 0;
    configuration.module_dir[0] = 0;
    configuration.module_dir_digest.clear();
    std::strcpy(configuration.debug_port, "8777");
    configuration.client_list_given = false;
    configuration.client_allow_list.clear();
    configuration.trusted_proxy.clear();
    var_items.items.clear();
}

std::string choose_configuration_file(const std::string& program_dir)
{
    std::string first = program_dir + CONFIGURATION_FILE_NAMES[0];
    if (file_status_readable(first.c_str()))
        return first;
    std::string second = program_dir + CONFIGURATION_FILE_NAMES[1];
    if (file_status_readable(second.c_str()))
        return second;
    std::string message = "qolt設定ファイル(" + first + ", " + second + ")が開けません";
    raise_fatal_error(message.c_str());
}

void read_configuration_file(const char* path)
{
    std::string message = std::string("qolt設定ファイル(") + path + ")が開けません";
    std::FILE* file = std::fopen(native_path(path).c_str(), "r");
    if (!file)
        raise_fatal_error(message.c_str());
    // A line longer than the buffer is read in pieces, each applied as a line of its own.
    char line[LINE_BUFFER_BYTES];
    while (std::fgets(line, sizeof line, file))
        apply_configuration_line(line);
    // A file that opens but cannot be read (a directory) is as unreadable as a missing one.
    if (std::ferror(file))
        raise_fatal_error(message.c_str());
    std::fclose(file);
}

void apply_configuration_line(char* line)
{
    line[std::strcspn(line, "\r")] = 0;
    line[std::strcspn(line, "\n")] = 0;
    char* end = line + std::strlen(line);
    while (is_blank(*line))
        line++;
    while (end > line && is_blank(end[-1]))
        *--end = 0;
    if (*line == ';' || *line == '#')
        return;
    char* equal = std::strchr(line, '=');
    if (!equal)
        return;
    std::string key = trim_blanks(line, equal);
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    const char* rest = equal + 1;  // taken as it stands by VAR, INCLUDE and CLIENT

    if (key == "VAR") {
        append_item(var_items.items, rest);
        return;
    }
    if (key == "INCLUDE") {
        include_module(rest);
        return;
    }
    if constexpr (SCRIPTRUN_DEBUGGER) {
        if (key == "CLIENT") {
            read_client_allow_list(rest);
            return;
        }
    }
    if (key == "TOKEN_KEY")
        store_cut(configuration.token_key, sizeof configuration.token_key, process_configuration_value(rest));
    else if (key == "TIME_INTERVAL")
        configuration.time_interval = read_time_interval(process_configuration_value(rest));
    else if (key == "LOGFILE")
        store_cut(configuration.log_file, sizeof configuration.log_file, process_configuration_value(rest));
    else if (key == "MODULE_DIR")
        set_module_dir(process_configuration_value(rest));
    else if (key == "DEBUG_PORT")
        store_cut(configuration.debug_port, sizeof configuration.debug_port, process_configuration_value(rest));
    else if (key == "ENV")
        apply_environment_setting(process_configuration_value(rest).c_str());
    else if (key == "TRUSTED_PROXY")
        configuration.trusted_proxy = process_configuration_value(rest);
}

void read_client_allow_list(const char* value)
{
    configuration.client_list_given = true;
    const char* cursor = value;
    while (*cursor != 0) {
        uint32_t address = 0;
        if (parse_ipv4_address(&cursor, &address) != 0)
            raise_fatal_error("ClientのIPアドレス定義　不正");
        if (address != 0)
            append_item(configuration.client_allow_list, address);
    }
}
