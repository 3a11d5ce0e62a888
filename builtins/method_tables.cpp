// The method tables that call_function dispatches to, one per kind, and the search by
// substring of a table's padded name text.
#include <cstdint>
#include <cstring>

#include "builtins/array_methods.h"
#include "builtins/builtin_tables.h"
#include "builtins/date_methods.h"
#include "builtins/regexp/regexp_object.h"
#include "engine/run/builtin_method_table.h"
#include "engine/values/errors.h"

// Each built-in object's file provides its table; a kind whose table is not in the program
// keeps null here.
const BuiltinMethodTable* const METHOD_TABLES[METHOD_KIND_COUNT] = {
    &MATH_METHODS,  // METHODS_MATH
    &OBJECT_STATICS,  // METHODS_OBJECT_STATICS
    &NUMBER_METHODS,  // METHODS_NUMBER
    &DATE_STATICS,  // METHODS_DATE_STATICS
    &STRING_STATICS,  // METHODS_STRING_STATICS
    &DATE_METHODS,  // METHODS_DATE
    &REGEXP_METHODS,  // METHODS_REGEXP
    &STRING_METHODS,  // METHODS_STRING
    &ARRAY_METHODS,        // METHODS_ARRAY
    &KEYED_ARRAY_METHODS,  // METHODS_KEYED_ARRAY
};

const HashMethodCaller hash_method_caller = call_hash_method;
const BuiltinMethodTable* const REGEXP_PROPERTY_TABLE = &REGEXP_PROPERTIES;

const ErrorId METHOD_KIND_ERRORS[METHOD_KIND_COUNT] = {
    ERR_BAD_MATH_METHOD,             // METHODS_MATH
    ERR_BAD_OBJECT_STATIC,           // METHODS_OBJECT_STATICS
    ERR_BAD_NUMBER_METHOD,           // METHODS_NUMBER
    ERR_BAD_DATE_STATIC,             // METHODS_DATE_STATICS
    ERR_BAD_STRING_STATIC,           // METHODS_STRING_STATICS
    ERR_BAD_DATE_METHOD,             // METHODS_DATE
    ERR_BAD_REGEXP_METHOD,           // METHODS_REGEXP
    ERR_BAD_STRING_METHOD,           // METHODS_STRING
    ERR_UNKNOWN_ARRAY_METHOD,        // METHODS_ARRAY
    ERR_UNKNOWN_KEYED_ARRAY_METHOD,  // METHODS_KEYED_ARRAY
};

namespace {

// The columns found lately, by table and name: the tables are constants, so a name's column
// in a table is the same on every call, and a call by a name seen before does not search the
// table's text again. One slot per hash of the table and the name; a longer name is not kept.
struct KnownColumn {
    const BuiltinMethodTable* table;
    const char* names;
    char name[24];
    int32_t column;
};
constexpr size_t KNOWN_COLUMN_SLOTS = 64;
KnownColumn known_columns[KNOWN_COLUMN_SLOTS];

int32_t search_method_column(const BuiltinMethodTable& table, const char* name)
{
    const char* at = std::strstr(table.names, name);
    if (!at)
        return -1;
    int32_t column = static_cast<int32_t>(at - table.names) / table.width;
    return column < table.method_count ? column : -1;
}

// Whether known holds name (a NUL-ended copy).
bool known_name_is(const char* known, const char* name)
{
    for (size_t i = 0; known[i] == name[i]; i++)
        if (name[i] == 0)
            return true;
    return false;
}

// Searches the table and keeps the answer in the slot (kept out of line, so that the
// remembered path stays short).
[[gnu::noinline]] int32_t search_and_remember(KnownColumn& known, const BuiltinMethodTable& table, const char* name)
{
    int32_t column = search_method_column(table, name);
    size_t length = std::strlen(name);
    if (length < sizeof known.name) {
        known.table = &table;
        known.names = table.names;
        std::memcpy(known.name, name, length + 1);
        known.column = column;
    }
    return column;
}

}  // namespace

int32_t find_method_column(const BuiltinMethodTable& table, const char* name)
{
    auto key = reinterpret_cast<uintptr_t>(&table) >> 3;
    key = key * 31 + static_cast<uint8_t>(name[0]) * 7 + (name[0] ? static_cast<uint8_t>(name[1]) : 0);
    KnownColumn& known = known_columns[key % KNOWN_COLUMN_SLOTS];
    if (known.table == &table && known.names == table.names && known_name_is(known.name, name))
        return known.column;
    return search_and_remember(known, table, name);
}

int32_t check_method_call(const BuiltinMethodTable& table, const char* name, int32_t argc)
{
    int32_t column = find_method_column(table, name);
    if (column < 0)
        raise_eval_row(table.name_error);
    uint8_t count = table.counts[column];
    if (count < 10 && count != argc)
        raise_eval_row(table.count_error);
    if (count >= '0' && count <= '9' && count - '0' > argc)
        raise_eval_row(table.count_error);
    if (table.maxima) {
        uint8_t maximum = table.maxima[column];
        if (maximum >= '0' && maximum <= '9' && maximum - '0' < argc)
            raise_eval_row(table.maximum_error);
    }
    return column;
}
