// The request record stream. Every field is read against the end of the text that holds it
// (the request, or the section being read), so a length that runs past it is refused.
#include "host/request_reader.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "engine/values/buffer_sizes.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/values/value_cells.h"
#include "host/configuration.h"
#include "host/fatal_error.h"
#include "host/field_codec.h"
#include "engine/values/global_variables.h"
#include "host/module_loader.h"
#include "host/module_table.h"
#include "host/response_stream.h"

// The records are read in place and entry_call_text points into this text, so the buffer must
// outlive the entry call's compilation.
RequestText request = {nullptr, 0};
const char* entry_call_text = nullptr;
int32_t entry_call_length = -1;
TokenEcho token_echo;
// load_all_modules reads this flag, so an L record has an effect only before the first data
// section.
bool use_debugger_modules = true;

namespace {

constexpr int32_t REQUEST_STATIC_BYTES = buffer_size(16384, 1024);
constexpr int32_t TEMPORARY_LIMIT = 1024;
constexpr int32_t TOKEN_PAIR_BYTES = 1024;
char request_static[REQUEST_STATIC_BYTES];
// -1 means that no byte is held. The byte is stored unsigned, so 0xFF stays 255 and cannot be
// mistaken for -1.
int pending_input_byte = -1;  // a byte read ahead after a CR

int32_t read_raw_input(char* out, int32_t n)
{
    for (;;) {
        ssize_t r = ::read(0, out, static_cast<size_t>(n));
        if (r >= 0)
            return static_cast<int32_t>(r);
        // A read interrupted by a signal is tried again; any other error looks like the end of
        // input to the callers.
        if (errno != EINTR)
            return 0;
    }
}

// Standard input as a text stream: CR LF arrives as LF; every other byte as it is.
int32_t read_text_input(char* out, int32_t n)
{
    int32_t got = 0;
    // The held byte goes in front of the new bytes and through the same translation, so a held CR
    // still pairs with an LF that arrives now.
    if (pending_input_byte >= 0 && n > 0) {
        out[got++] = static_cast<char>(pending_input_byte);
        pending_input_byte = -1;
    }
    got += read_raw_input(out + got, n - got);
    // The translation works in place: w never passes i. "A", CR, LF, "B" comes in as 4 bytes and
    // leaves as 3.
    int32_t w = 0;
    for (int32_t i = 0; i < got; i++) {
        if (out[i] == '\r') {
            if (i + 1 < got) {
                if (out[i + 1] == '\n')
                    continue;  // the LF that follows is kept
            } else {
                // The CR is the last byte of this block, so one more byte must be read to know
                // whether an LF follows. If it is something else, it waits for the next call and
                // the CR is kept.
                char next;
                if (read_raw_input(&next, 1) == 1) {
                    if (next == '\n') {
                        out[w++] = '\n';
                        continue;
                    }
                    pending_input_byte = static_cast<unsigned char>(next);
                }
            }
        }
        out[w++] = out[i];
    }
    // A block that held bytes never shrinks to nothing, since a dropped CR leaves its LF behind;
    // so 0 still means the end of input.
    return w;
}

// One entry name: its text, interned.
uint32_t read_entry_name(char*& p, const char* end)
{
    char* text;
    uint32_t hash;
    int32_t n = read_counted_name(p, end, &text, &hash);
    return intern_name(text, n, hash);
}

void read_integer_section(char*& p, const char* end, int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        uint32_t name = read_entry_name(p, end);
        // The class character gives the number of characters that follow, sign included: '0' to
        // '9' stand for themselves and ':', the next character in ASCII, for 10.
        if (p >= end || *p < '0' || *p > ':')
            raise_eval_error(ERR_BAD_INTEGER_ENTRY_CLASS);
        int k = *p - '0';
        // The remaining length is compared, rather than a pointer moved ahead, so that no pointer
        // is formed beyond the text.
        if (end - (p + 1) < k)
            raise_eval_error(ERR_BAD_INTEGER_ENTRY_DIGITS);
        const char* digits = p + 1;
        bool negative = false;
        // Unsigned arithmetic lets ten digits wrap modulo 2^32 without undefined behaviour:
        // 4294967295 becomes -1. With no characters at all the value stays 0.
        uint32_t value = 0;
        for (int j = 0; j < k; j++) {
            char c = digits[j];
            if (j == 0 && (c == '+' || c == '-'))
                negative = c == '-';
            else if (c >= '0' && c <= '9')
                value = value * 10 + static_cast<uint32_t>(c - '0');
            else
                raise_eval_error(ERR_BAD_INTEGER_ENTRY_DIGITS);
        }
        p += 1 + k;
        // For "3-42" k is 3, value reaches 42, and the negation gives the bits of -42.
        uint32_t bits = negative ? 0u - value : value;
        set_global_variable(name, make_integer(static_cast<int32_t>(bits)));
    }
}

void read_number_section(char*& p, const char* end, int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        uint32_t name = read_entry_name(p, end);
        int32_t length = read_section_length(p, end);
        char text[1024];
        // Only the first 1023 bytes are converted, which leaves room for the NUL that strtod
        // needs; p still moves by the full length so that the next entry starts in the right
        // place.
        int32_t used = length < 1023 ? length : 1023;
        std::memcpy(text, p, static_cast<size_t>(used));
        text[used] = 0;
        p += length;
        double value = 0;
        if (used > 0) {
            char* stop = nullptr;
            value = std::strtod(text, &stop);
            // The number must use up the whole text: "1.5x" stops at 3 of 4 and is refused. An
            // empty text skips this and binds 0.
            if (stop != text + used)
                raise_eval_error(ERR_BAD_NUMBER_SECTION);
        }
        set_global_variable(name, make_double(value));
    }
}

void read_string_section(char*& p, const char* end, int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        uint32_t name = read_entry_name(p, end);
        int32_t length;
        char* text = read_counted_text(p, end, &length);
        set_global_variable(name, make_string(text, length));
    }
}

// A key of an I entry as read (an Integer or a String) becomes the key word that member
// access looks up: an index key for a small non-negative Integer, else the interned text.
uint32_t key_word_of(ValueHandle key)
{
    // Index keys end at 16777215; the Integer 16777216, like -1, is interned as its decimal text.
    // The String "5" is interned as text too and does not become index 5.
    if (value_type(key) == TYPE_INTEGER && integer_value(key) >= 0 && integer_value(key) <= 0xFFFFFF)
        return make_index_key(static_cast<uint32_t>(integer_value(key)));
    if (value_type(key) == TYPE_STRING)
        return intern_name(string_text(key), string_length(key), name_hash24(string_text(key), string_length(key)));
    char text[32];
    int n = 0;
    if (value_type(key) == TYPE_INTEGER)
        n = std::snprintf(text, sizeof text, "%d", integer_value(key));
    else
        n = std::snprintf(text, sizeof text, "%.10g", double_value(key));
    return intern_name(text, n, name_hash24(text, n));
}

// Two parallel arrays, filled up to and including last, which is -1 while empty. They live for one
// object section, so a temporary cannot be used from a later section.
struct Temporaries {
    int32_t last = -1;
    int32_t numbers[TEMPORARY_LIMIT];
    ValueHandle values[TEMPORARY_LIMIT];
};

// A temporary's name: "^A" or "^H" and six digits that are not all 0.
int32_t temporary_number(uint32_t name)
{
    const char* text = name_text(name);
    // Both lengths are tested because name_length alone would let a NUL among the eight bytes
    // through. "^A000012" gives 12.
    if (name_length(name) != 8 || std::strlen(text) != 8 || text[0] != '^' || (text[1] != 'A' && text[1] != 'H'))
        raise_eval_error(ERR_BAD_OBJECT_NAME);
    int32_t number = 0;
    for (int i = 2; i < 8; i++) {
        if (text[i] < '0' || text[i] > '9')
            raise_eval_error(ERR_BAD_OBJECT_NAME);
        number = number * 10 + (text[i] - '0');
    }
    if (number == 0)
        raise_eval_error(ERR_BAD_OBJECT_NAME);
    return number;
}

// A new container (a temporary) of m elements, pairs or members.
ValueHandle read_container(char letter, int32_t m, char*& p, const char* end, Temporaries& temps)
{
    ValueHandle container;
    uint8_t* storage;
    if (letter == 'A' || letter == 'a') {
        uint8_t* cell = alloc_cell(TYPE_ARRAY, &container, 0);
        // Each container gets room for 10 entries more than it is sent with, and the capacity set
        // below must agree with this allocation.
        set_array_items(cell, alloc_storage(4 * (m + 10), &storage));
        set_array_capacity(cell, m + 10);
        for (int32_t i = 0; i < m; i++) {
            store_u32(storage + 4 * i, read_field_value(p, end, temps.last, temps.numbers, temps.values));
            // The count follows each stored element, so it never covers a slot that has not been
            // written, even when reading the next field raises.
            set_array_count(container, i + 1);
        }
        return container;
    }
    if (letter == 'I' || letter == 'i') {
        uint8_t* cell = alloc_cell(TYPE_KEYED, &container, 0);
        set_keyed_pairs(cell, alloc_storage(8 * (m + 10), &storage));
        set_keyed_capacity(cell, m + 10);
        for (int32_t i = 0; i < m; i++) {
            ValueHandle key = read_field_value(p, end, temps.last, temps.numbers, temps.values);
            // The key word is taken before the release, because the release may free the text it
            // is made from.
            uint32_t word = key_word_of(key);
            release_value(key);
            set_pair_key(storage, i, word);
            set_pair_value(storage, i, read_field_value(p, end, temps.last, temps.numbers, temps.values));
            set_keyed_count(container, i + 1);
        }
        return container;
    }
    // The largest m is 65525, whose capacity of 65535 still fits 16 bits.
    if (m > 0xFFFF - 10)
        raise_eval_error(ERR_NO_MEMORY);  // an Object's counts are 16-bit
    uint8_t* cell = alloc_cell(TYPE_OBJECT, &container, 0);
    set_object_capacity(cell, static_cast<uint16_t>(m + 10));
    set_object_pairs(cell, alloc_storage(8 * (m + 10), &storage));
    for (int32_t i = 0; i < m; i++) {
        // An Object's keys are plain entry names, while a keyed container's keys are full field
        // values that key_word_of converts.
        set_pair_key(storage, i, read_entry_name(p, end));
        set_pair_value(storage, i, read_field_value(p, end, temps.last, temps.numbers, temps.values));
        set_object_count(container, static_cast<uint16_t>(i + 1));
    }
    return container;
}

void read_object_section(char*& p, const char* end, int32_t n)
{
    Temporaries temps;
    for (int32_t i = 0; i < n; i++) {
        if (p >= end)
            raise_eval_error(ERR_BAD_COUNTED_NUMBER);
        char letter = *p++;
        int32_t m = read_counted_number(p, end);
        uint32_t name = read_entry_name(p, end);
        // The test comes before any allocation, so a count of 1000000 with 20 bytes left is
        // refused at once instead of reserving storage for it.
        if (m < 0 || m > end - p)  // every element field takes at least one byte
            raise_eval_error(ERR_BAD_COUNTED_NUMBER);
        // Lower-case letters build temporaries for later entries of this section; upper-case ones
        // bind a global under the entry's name.
        bool temporary = letter == 'a' || letter == 'h' || letter == 'i';
        int32_t number = temporary ? temporary_number(name) : 0;
        if (temporary && temps.last + 1 >= TEMPORARY_LIMIT)
            raise_eval_error(ERR_OBJECT_BUFFER_OVERFLOW);
        bool global = letter == 'A' || letter == 'H' || letter == 'I';
        ValueHandle container = read_container(letter, m, p, end, temps);
        // A temporary is entered only when complete, so its own fields are read with just the
        // earlier ones at hand. last moves first, as it is the index of the newest entry.
        if (temporary) {
            temps.last++;
            temps.numbers[temps.last] = number;
            temps.values[temps.last] = container;
        } else if (global) {
            set_global_variable(name, container);
        } else {
            // An entry with any other letter is still read in full, in the Object form, so that p
            // reaches the next entry; its container is then dropped.
            free_if_unreferenced(container);
        }
    }
}

void read_data_section(char letter, char*& p, const char* end)
{
    // The modules are loaded before any value of the request is bound. M records therefore have to
    // precede the first data section: a module added later finds modules_loaded set.
    load_all_modules(&top_level_list);
    int32_t n = read_counted_number(p, end);
    int32_t size = read_section_length(p, end);
    // The section's stated size bounds its readers, so an entry cannot run on into the next
    // record.
    char* section_end = p + size;
    switch (letter) {
    case 'I': read_integer_section(p, section_end, n); break;
    case 'D': read_number_section(p, section_end, n); break;
    case 'S': read_string_section(p, section_end, n); break;
    default: read_object_section(p, section_end, n); break;
    }
    // The stated size, not what the entries used, decides where the next record starts; bytes left
    // after the n entries are skipped.
    p = section_end;
}

// The kind of a module path by its extension: .js source, .jo image (case-blind).
int module_kind_of(const char* path, int32_t length)
{
    // Only '\' separates here, so the caller must have converted '/' already. The dot is looked
    // for in the last component alone: "a.b\c" has none and is refused.
    const char* name = path;
    for (const char* c = path; c < path + length; c++)
        if (*c == '\\')
            name = c + 1;
    const char* dot = nullptr;
    for (const char* c = name; c < path + length; c++)
        if (*c == '.')
            dot = c;
    if (!dot)
        raise_parse_error(ERR_BAD_MODULE_NAME, length, path);
    if (dot + 1 >= path + length || (dot[1] != 'j' && dot[1] != 'J'))
        raise_parse_error(ERR_BAD_MODULE_NAME, length, path);
    // The character after the j decides the kind. A path that ends at the j yields 0 here and is
    // refused as a bad extension.
    char k = dot + 2 < path + length ? dot[2] : 0;
    if (k == 'o' || k == 'O')
        return MODULE_KIND_REQUEST_IMAGE;
    if (k == 's' || k == 'S')
        return MODULE_KIND_REQUEST_SOURCE;
    raise_parse_error(ERR_BAD_MODULE_EXTENSION, length, path);
}

void read_module_paths(char*& p, const char* end)
{
    int32_t n = read_counted_number(p, end);
    int32_t size = read_section_length(p, end);
    char* section_end = p + size;
    for (int32_t i = 0; i < n; i++) {
        int32_t length = read_section_length(p, section_end);
        std::string path(p, static_cast<size_t>(length));
        p += length;
        // Done before the path is stored and classified, since module_kind_of knows '\' only.
        for (char& c : path)
            if (c == '/')
                c = '\\';
        // The slot starts with a provisional kind; the real one is set once the path has passed
        // the checks, before the load reads it.
        int slot = add_module_path(path.c_str(), MODULE_KIND_REQUEST_SOURCE);
        if (slot < 0)
            raise_eval_error(ERR_TOO_MANY_MODULES);
        // A request names modules inside MODULE_DIR only.
        if (!is_contained_module_path(path.data(), length))
            raise_parse_error(ERR_BAD_MODULE_NAME, length, path.data());
        set_module_kind(slot, module_kind_of(path.data(), length));
    }
    p = section_end;
}

// The extension of the journal file's name, its dot included: ".log" when it has none.
std::string log_file_extension(const std::string& file_name)
{
    size_t dot = file_name.find_last_of('.');
    // "run.2.log" gives ".log". A name whose only dot comes first, such as ".run", counts as
    // having no extension.
    return dot == std::string::npos || dot == 0 ? ".log" : file_name.substr(dot);
}

bool equals_case_blind(const std::string& a, const char* b)
{
    // Equal sizes are needed first, or a mere prefix of b would match.
    return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

// Whether the l record may name this journal file: a plain name of letters, digits, '_',
// '-' and '.', not starting with '.', with the extension of LOGFILE's own name and never one
// of the configuration files, so that a request can make the program write no file but a
// journal.
bool is_journal_file_name(const std::string& name, const std::string& log_name)
{
    if (name.empty() || name[0] == '.')
        return false;
    // This set has no '\', '/' or ':', so the name cannot lead out of LOGFILE's directory.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    std::string extension = log_file_extension(log_name);
    // At least one character must stand before the extension, whose case must match: with
    // LOGFILE's name "run.log", "user1.log" passes and "user1.LOG" does not.
    if (name.size() <= extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    // Needed because LOGFILE may share its extension with a configuration file; the comparison
    // ignores case for file systems that do so too.
    for (const char* configuration_name : CONFIGURATION_FILE_NAMES)
        if (equals_case_blind(name, configuration_name))
            return false;
    return true;
}

// The l record: a journal file name replaces the last part of LOGFILE when LOGFILE has a
// directory part; any other text, or a result longer than LOGFILE may be, is ignored.
void replace_log_file_name(const char* name, int32_t n)
{
    if (n <= 0)
        return;
    std::string file(name, static_cast<size_t>(n));
    std::string log = configuration.log_file;
    size_t separator = log.find_last_of("\\/");
    if (log.empty() || separator == std::string::npos || !is_journal_file_name(file, log.substr(separator + 1)))
        return;
    std::string replaced = log.substr(0, separator + 1) + file;
    if (replaced.size() > sizeof configuration.log_file - 1)
        return;
    std::memcpy(configuration.log_file, replaced.c_str(), replaced.size() + 1);
}

void read_token_echo(char*& p, const char* end)
{
    char* key;
    uint32_t hash;
    int32_t key_length = read_counted_name(p, end, &key, &hash);
    int32_t digest_length;
    char* digest = read_counted_text(p, end, &digest_length);
    token_echo.seen = true;
    token_echo.key.assign(key, static_cast<size_t>(key_length < TOKEN_PAIR_BYTES - 1 ? key_length : TOKEN_PAIR_BYTES - 1));
    // A key of 17 bytes leaves 1000 for the digest; from 1017 bytes on nothing is left and the
    // digest is empty. The subtraction uses the key's full length, not the cut one.
    int32_t room = 1018 - key_length - 1;  // what the pair buffer leaves for the digest
    token_echo.digest.assign(digest, static_cast<size_t>(room <= 0 ? 0 : digest_length < room ? digest_length : room));
}

std::string trim_blanks(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    // Empty or all-blank text has no first character to keep, and substr must not be called with
    // npos.
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

// The source of the body can be replaced through this pointer; a replacement has to return 0 at
// the end of input, as the reading loop stops on it.
RequestInputRead request_input_read = read_text_input;

void read_request_body()
{
    int64_t length = 0;
    if (const char* text = std::getenv("CONTENT_LENGTH")) {
        // A missing or empty variable leaves the length at 0. At most 19 characters are looked at;
        // nineteen nines exceed the 64-bit range and are caught by ERANGE, and "12abc" by the
        // character at stop.
        std::string digits(text, strnlen(text, 19));
        if (!digits.empty()) {
            char* stop = nullptr;
            errno = 0;
            length = std::strtoll(digits.c_str(), &stop, 10);
            if (stop == digits.c_str() || *stop != 0 || errno == ERANGE)
                raise_fatal_error("CONTENT_LENGTH is not not number format.");
        }
    }
    // After this test the length fits int32_t with room to spare, which the casts in the reading
    // loop rely on.
    if (length < 0 || length > 0x7FFFFFFF - 1024)
        raise_fatal_error("受信データの長さ不正(CONTENT_LENGTH)");
    char* buffer = request_static;
    // Either buffer is larger than the body, so the NUL written after the last byte always has its
    // place.
    if (length + 516 > REQUEST_STATIC_BYTES) {
        buffer = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 512));
        if (!buffer)
            raise_eval_error(ERR_NO_MEMORY);
    }
    int32_t got = 0;
    while (got < length) {
        int32_t r = request_input_read(buffer + got, static_cast<int32_t>(length - got));
        if (r <= 0)
            break;  // the input ended early: the request is what arrived
        got += r;
    }
    buffer[got] = 0;
    request = {buffer, got};
    // The header goes out after the body is read and before any record is, so an error raised by a
    // record is reported behind it.
    response_write(RESPONSE_HEADER, sizeof RESPONSE_HEADER - 1);
}

void take_command_line_request(const char* text)
{
    // The copy is cut one byte short of the buffer to keep room for the NUL.
    size_t n = strnlen(text, REQUEST_STATIC_BYTES - 1);
    std::memcpy(request_static, text, n);
    request_static[n] = 0;
    request = {request_static, static_cast<int32_t>(n)};
}

void read_request_records()
{
    // Each record is one letter and its fields, and its reader leaves p just behind them; the next
    // letter is taken from there. Modules may be loaded on the way, but their top-level statements
    // are only collected here and run later, in prepare_entry_call.
    char* p = request.text;
    const char* end = request.text + request.length;
    while (p < end) {
        char letter = *p++;
        switch (letter) {
        case '\n':
            break;
        case 'P':
        case 'E': {
            int32_t n;
            char* text = read_counted_text(p, end, &n);
            // 255 bytes is the longest text accepted. An E record gets the same test under its own
            // error and is then dropped.
            if (n >= 256 && letter == 'P')
                raise_eval_error(ERR_ENTRY_CALL_TOO_LONG);
            if (n >= 256)
                raise_eval_error(ERR_E_RECORD_TOO_LONG);
            if (letter == 'P') {
                // Not copied: the pointer leads into the request text, so the length has to go
                // with it. A later P record replaces an earlier one.
                entry_call_text = text;
                entry_call_length = n;
            }
            break;
        }
        case 'M':
            read_module_paths(p, end);
            break;
        case 'L':
            if constexpr (SCRIPTRUN_DEBUGGER)
                use_debugger_modules = false;
            break;
        case 'T':
            // The number is read only to move p past it.
            read_counted_number(p, end);
            break;
        case 'Q':
            read_token_echo(p, end);
            break;
        case 'l': {
            int32_t n;
            char* name = read_counted_text(p, end, &n);
            replace_log_file_name(name, n);
            break;
        }
        case 'I':
        case 'D':
        case 'S':
        case 'A':
            read_data_section(letter, p, end);
            break;
        default:
            // Without a known letter the record's length is unknown too, so it cannot be skipped.
            raise_eval_error(ERR_BAD_SECTION_TYPE);
        }
    }
}

void bind_command_line_variables(const char* text)
{
    // The added ';' ends the last piece like the others, so the loop needs no special case after
    // it.
    std::string all = std::string(text) + ";";
    size_t start = 0;
    for (size_t semicolon; (semicolon = all.find(';', start)) != std::string::npos; start = semicolon + 1) {
        std::string piece = all.substr(start, semicolon - start);
        // The first '=' splits the piece, so "a=1; b = x=y" binds a to "1" and b to "x=y". Values
        // are bound as Strings, even when they look like numbers, and cannot contain ';'.
        size_t equals = piece.find('=');
        if (equals == std::string::npos)
            continue;
        std::string name = trim_blanks(piece.substr(0, equals));
        std::string value = trim_blanks(piece.substr(equals + 1));
        auto n = static_cast<int32_t>(name.size());
        uint32_t id = intern_name(name.data(), n, name_hash24(name.data(), n));
        set_global_variable(id, make_string(value.data(), static_cast<int32_t>(value.size())));
    }
}
