// SQL_Object: an SQL text compiled for one run of a statement, with its bind markers turned
// into the connection's placeholders, and the BindBuffer that holds the markers' bind texts.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/values/value_cells.h"

struct sqlite3;
struct sqlite3_stmt;

// Field offsets of an SQL_Object.
constexpr int SQL_MARKER_COUNT = 1;
constexpr int SQL_NAMED_COUNT = 2;
constexpr int SQL_NUMBERED_COUNT = 3;
constexpr int SQL_MARKER_KINDS = 4;
constexpr int SQL_NAMED_KINDS = 260;
constexpr int SQL_CLASS_INDEXES = 516;
constexpr int SQL_NUMBERS = 772;
constexpr int SQL_TEXT_LENGTH = 1028;
constexpr int SQL_AREA_SIZE = 1032;
constexpr int SQL_TEXT = 1036;

constexpr int SQL_MODE_STATEMENT = 0;
constexpr int SQL_MODE_QUERY = 1;

inline uint8_t* sql_record(ValueHandle sql) { return value_address(sql); }
inline const char* sql_text(ValueHandle sql) { return reinterpret_cast<const char*>(sql_record(sql) + SQL_TEXT); }
inline int sql_marker_count(ValueHandle sql) { return sql_record(sql)[SQL_MARKER_COUNT]; }
inline int sql_named_count(ValueHandle sql) { return sql_record(sql)[SQL_NAMED_COUNT]; }
inline int sql_numbered_count(ValueHandle sql) { return sql_record(sql)[SQL_NUMBERED_COUNT]; }

struct BindBuffer {
    std::vector<char> text;
    int32_t used = 0;
    std::vector<int32_t> offsets;
    std::vector<int32_t> lengths;
};

ValueHandle compile_sql_statement(const char* text, int32_t length, int mode, ValueHandle connection);
// Gives back an SQL_Object with the expression groups it holds.
void free_sql_object(ValueHandle sql);
// Owns a compiled statement for the run of one statement.
struct SqlObjectGuard {
    ValueHandle sql;
    explicit SqlObjectGuard(ValueHandle s) : sql(s) {}
    SqlObjectGuard(const SqlObjectGuard&) = delete;
    SqlObjectGuard& operator=(const SqlObjectGuard&) = delete;
    ~SqlObjectGuard() { free_sql_object(sql); }
};

// Evaluates the connection, the front-end name when front_name is given, then the SQL text,
// and compiles it with the connection's placeholder style. The name is held while the text
// runs and compiles, and comes back as the caller's temporary, to be held before more code runs.
ValueHandle check_and_compile_statement(uint8_t* op, ValueHandle* connection, int mode, ValueHandle* front_name);
size_t append_folded_sql_text(char* destination, size_t capacity, const char* source, size_t count, size_t position);
int32_t render_bind_value(ValueHandle value, BindBuffer* buffer, int32_t slot);
void render_named_binds(ValueHandle sql, BindBuffer* buffer);
void render_row_binds(ValueHandle sql, const ValueHandle* values, int32_t count, BindBuffer* buffer, int32_t row);
int32_t render_batch_binds(BindBuffer* buffer, ValueHandle rows, ValueHandle sql);
void bind_marker(sqlite3* database, sqlite3_stmt* statement, const BindBuffer* buffer, int32_t slot, int position);
// Binds every marker of the given kinds ('N'/'E' from the named slots, 'A' from row r).
void bind_named_markers(sqlite3* database, sqlite3_stmt* statement, ValueHandle sql, const BindBuffer* buffer);
void bind_row_markers(sqlite3* database, sqlite3_stmt* statement, ValueHandle sql, const BindBuffer* buffer,
                      int32_t row);
