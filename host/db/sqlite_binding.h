// The SQLite entry points the database statements call, bound by name from the library
// file that the first openDb names. Tests may replace single entries.
#pragma once
#include <cstdint>

#include "engine/values/errors.h"

struct sqlite3;
struct sqlite3_stmt;

struct SqliteEntries {
    int (*close)(sqlite3*);
    int (*exec)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);
    int (*changes)(sqlite3*);
    int (*open)(const char*, sqlite3**);
    int (*errcode)(sqlite3*);
    const char* (*errmsg)(sqlite3*);
    int (*prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
    int (*bind_null)(sqlite3_stmt*, int);
    int (*bind_text)(sqlite3_stmt*, int, const char*, int, void (*)(void*));
    int (*column_count)(sqlite3_stmt*);
    const char* (*column_name)(sqlite3_stmt*, int);
    int (*step)(sqlite3_stmt*);
    const unsigned char* (*column_text)(sqlite3_stmt*, int);
    int (*column_bytes)(sqlite3_stmt*, int);
    int (*column_type)(sqlite3_stmt*, int);
    int (*finalize)(sqlite3_stmt*);
    int (*reset)(sqlite3_stmt*);
    // Not one of the bound entries: frees exec's error texts when the library has it.
    void (*free_text)(void*);
};
extern SqliteEntries sqlite;

constexpr int SQLITE_ENTRY_COUNT = 17;
constexpr int SQLITE_ROW_READY = 100;
constexpr int SQLITE_ALL_DONE = 101;

// True once all 17 entries are bound.
bool sqlite_library_bound();
// Loads the library (blanks trimmed, '/' written as '\') and binds the 17 entries; raises
// 1170, 1175 or 1180.
void bind_sqlite_library(const char* library_text);
// Forgets the binding (the library stays loaded), so that a test can bind again.
void reset_sqlite_binding();

// sqlite3_exec of a text with no callback: 0 on success, else the code, with the library's
// error text copied into *error_text.
struct ExecError {
    char text[512];
};
int exec_sql(sqlite3* database, const char* sql, ExecError* error);

// Raises the row with the connection's status and message: its text takes them as "%d:%s".
[[noreturn]] void raise_database_error(ErrorId error, sqlite3* database);
