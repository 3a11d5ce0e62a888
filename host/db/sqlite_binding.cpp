// SQLITE_ENTRY_TABLE: the 17 SQLite entry points looked up by name in table order, and the
// exec wrapper that copies and frees the library's error text.
#include "host/db/sqlite_binding.h"

#include <cstring>
#include <string>

#include "engine/values/errors.h"
#include "host/db/connections.h"
#include "platform/dynamic_library.h"

// Reaches SQLite through function pointers filled at run time, so the program needs no link-time
// dependency on the library. bind_sqlite_library loads the library and writes each address through
// the table into this shared struct, which the rest of the database code calls through. Until that
// has succeeded the pointers may be null, so sqlite_library_bound tells whether calls can be made.
SqliteEntries sqlite = {};

namespace {

struct SqliteEntryRow {
    void** slot;
    const char* name;
};

// Gives pointers to differently typed functions one common slot type, so a single loop can fill
// them.
template <typename F>
void** slot_of(F* entry)
{
    return reinterpret_cast<void**>(entry);
}

const SqliteEntryRow SQLITE_ENTRY_TABLE[SQLITE_ENTRY_COUNT] = {
    {slot_of(&sqlite.close), "sqlite3_close"},
    {slot_of(&sqlite.exec), "sqlite3_exec"},
    {slot_of(&sqlite.changes), "sqlite3_changes"},
    {slot_of(&sqlite.open), "sqlite3_open"},
    {slot_of(&sqlite.errcode), "sqlite3_errcode"},
    {slot_of(&sqlite.errmsg), "sqlite3_errmsg"},
    {slot_of(&sqlite.prepare_v2), "sqlite3_prepare_v2"},
    {slot_of(&sqlite.bind_null), "sqlite3_bind_null"},
    {slot_of(&sqlite.bind_text), "sqlite3_bind_text"},
    {slot_of(&sqlite.column_count), "sqlite3_column_count"},
    {slot_of(&sqlite.column_name), "sqlite3_column_name"},
    {slot_of(&sqlite.step), "sqlite3_step"},
    {slot_of(&sqlite.column_text), "sqlite3_column_text"},
    {slot_of(&sqlite.column_bytes), "sqlite3_column_bytes"},
    {slot_of(&sqlite.column_type), "sqlite3_column_type"},
    {slot_of(&sqlite.finalize), "sqlite3_finalize"},
    {slot_of(&sqlite.reset), "sqlite3_reset"},
};

bool bound = false;

}  // namespace

bool sqlite_library_bound() { return bound; }

// Clears the pointers as well as the flag, but does not unload the library.
void reset_sqlite_binding()
{
    bound = false;
    sqlite = {};
}

void bind_sqlite_library(const char* library_text)
{
    std::string name(library_text);
    size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        raise_eval_error(ERR_NO_SQLITE_LIBRARY);
    // Only spaces are trimmed: in "  a.dll " the first kept index is 2 and the last 6, giving 5
    // characters.
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    const char* path = make_backslash_path(name.c_str());
    void* library = load_dynamic_library(path);
    if (library == nullptr)
        raise_eval_error(ERR_SQLITE_LIBRARY_LOAD_FAILED, path);
    for (const SqliteEntryRow& row : SQLITE_ENTRY_TABLE) {
        void* entry = find_library_symbol(library, row.name);
        if (entry == nullptr)
            raise_eval_error(ERR_SQLITE_FUNCTION_LINK_FAILED, row.name);
        *row.slot = entry;
    }
    *reinterpret_cast<void**>(&sqlite.free_text) = find_library_symbol(library, "sqlite3_free");
    // Set only once all table entries were found. sqlite3_free is looked up outside the table
    // because its absence is accepted.
    bound = true;
}

int exec_sql(sqlite3* database, const char* sql, ExecError* error)
{
    char* text = nullptr;
    int result = sqlite.exec(database, sql, nullptr, nullptr, &text);
    if (error != nullptr) {
        error->text[0] = 0;
        if (text != nullptr) {
            std::strncpy(error->text, text, sizeof error->text - 1);
            // strncpy writes no terminator when the message fills the space, so the last byte is
            // set by hand.
            error->text[sizeof error->text - 1] = 0;
        }
    }
    // The message is freed even when the caller passed no error, and only after it has been
    // copied.
    if (text != nullptr && sqlite.free_text != nullptr)
        sqlite.free_text(text);
    return result;
}

// The code and message come from the connection's latest failure, so call this before another
// SQLite call on it replaces them.
void raise_database_error(ErrorId error, sqlite3* database)
{
    const ErrorRow& row = error_row(error);
    raise_eval_message(row.code, row.text, sqlite.errcode(database), sqlite.errmsg(database));
}
