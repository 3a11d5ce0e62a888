// DB_Connection records and CONNECTION_TABLE: openDb, closeDb and the rollback of every
// connection still open at the end of the run.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/values/value_cells.h"

struct sqlite3;

constexpr int CONNECTION_LIMIT = 16;

// Field offsets of a DB_Connection's 16 bytes.
constexpr int CONNECTION_KIND = 1;
constexpr int CONNECTION_PLACEHOLDER = 2;
constexpr int CONNECTION_NUMBERED = 3;
constexpr int CONNECTION_DATABASE = 8;

inline sqlite3* connection_database(ValueHandle connection)
{
    sqlite3* database;
    std::memcpy(&database, value_address(connection) + CONNECTION_DATABASE, sizeof database);
    return database;
}

// The open database of a statement's connection operand: raises 1255 when the value is no
// DB_Connection or its database has been closed.
sqlite3* require_open_connection(ValueHandle connection);

// Binds the library when needed, opens the database, begins its transaction and
// registers the connection.
void connect_database(ValueHandle connection, const char* library_text, const char* database_path);
// Rolls back and closes every registered connection and empties the table.
void rollback_all_connections();
// The text with every '/' written as '\', in one static buffer of at most 255 bytes.
const char* make_backslash_path(const char* text);
// The number of registered connections.
int32_t open_connection_count();
