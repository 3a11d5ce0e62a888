// openDb and closeDb: the kind table that picks a connection's placeholder style, the table
// of registered connections and the single transaction each connection works in.
#include "host/db/connections.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/value_hold.h"
#include "host/db/sqlite_binding.h"

namespace {

const char DB_KIND_TABLE[] = "            sqlserver   oracle      db2         postgresql  sqlite      ";
constexpr int DB_KIND_COLUMN = 12;
const char DB_KIND_PLACEHOLDERS[] = "??:?$?";
constexpr uint8_t DB_KIND_NUMBERED[] = {0, 0, 1, 0, 1, 0};
constexpr int KIND_TEXT_LIMIT = 40;
constexpr size_t LIBRARY_TEXT_LIMIT = 511;
// Requests of other processes hold the same database file: a statement that finds it locked
// waits up to 5 seconds for the lock (as the journal waits for its file) before it fails with
// "database is locked". A transaction that would wait for a reader that waits for it fails
// at once, as SQLite decides.
constexpr char BUSY_WAIT_SQL[] = "PRAGMA busy_timeout = 5000";

struct ConnectionTable {
    uint8_t* slots[CONNECTION_LIMIT];
    int32_t count;
};
ConnectionTable CONNECTION_TABLE = {};

void set_database(uint8_t* record, sqlite3* database)
{
    std::memcpy(record + CONNECTION_DATABASE, &database, sizeof database);
}

// The kind index 1-5 of a kind text, 0 when it names no kind.
int find_kind_index(const char* text, int32_t length)
{
    char lower[KIND_TEXT_LIMIT];
    int32_t n = 0;
    for (; n < length && text[n] != 0; n++) {
        if (n >= KIND_TEXT_LIMIT - 1)
            return 0;
        char c = text[n];
        lower[n] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    lower[n] = 0;
    if (n == 0)
        return 0;
    const char* found = std::strstr(DB_KIND_TABLE, lower);
    if (found == nullptr || found == DB_KIND_TABLE || found[-1] != ' ' || found[n] != ' ')
        return 0;
    return static_cast<int>((found - DB_KIND_TABLE) / DB_KIND_COLUMN);
}

// Whether text, up to its length and with A-Z folded, is a beginning of word.
bool is_prefix_of(const char* text, int32_t length, const char* word)
{
    for (int32_t i = 0; i < length; i++) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (word[i] == 0 || c != word[i])
            return false;
    }
    return true;
}

}  // namespace

const char* make_backslash_path(const char* text)
{
    static char buffer[256];
    size_t n = 0;
    for (; text[n] != 0 && n < sizeof buffer - 1; n++)
        buffer[n] = text[n] == '/' ? '\\' : text[n];
    buffer[n] = 0;
    return buffer;
}

int32_t open_connection_count() { return CONNECTION_TABLE.count; }

sqlite3* require_open_connection(ValueHandle connection)
{
    if (value_type(connection) != TYPE_CONNECTION)
        raise_eval_error(ERR_NO_DATABASE_CONNECTION);
    sqlite3* database = connection_database(connection);
    if (database == nullptr)
        raise_eval_error(ERR_NO_DATABASE_CONNECTION);
    return database;
}

void connect_database(ValueHandle connection, const char* library_text, const char* database_path)
{
    if (!sqlite_library_bound())
        bind_sqlite_library(library_text);
    if (CONNECTION_TABLE.count >= CONNECTION_LIMIT)
        raise_eval_error(ERR_TOO_MANY_DATABASES);
    // The path is cut as the Windows form is; the file system here takes '/' separators.
    std::string path(make_backslash_path(database_path));
    for (char& c : path)
        if (c == '\\')
            c = '/';
    sqlite3* database = nullptr;
    if (sqlite.open(path.c_str(), &database) != 0) {
        // The message is taken before the half-made handle is given back.
        int status = database ? sqlite.errcode(database) : 7;
        std::string message = database ? sqlite.errmsg(database) : "out of memory";
        if (database != nullptr)
            sqlite.close(database);
        raise_eval_error(ERR_SQLITE_OPEN_FAILED, status, message.c_str());
    }
    exec_sql(database, BUSY_WAIT_SQL, nullptr);  // without it the connection still works, failing at once
    ExecError error;
    if (exec_sql(database, "begin", &error) != 0) {
        sqlite.close(database);
        raise_eval_error(ERR_SQLITE_BEGIN_FAILED, error.text);
    }
    uint8_t* record = value_address(connection);
    set_database(record, database);
    for (uint8_t*& slot : CONNECTION_TABLE.slots) {
        if (slot == nullptr) {
            slot = record;
            break;
        }
    }
    CONNECTION_TABLE.count++;
}

void rollback_all_connections()
{
    for (uint8_t*& slot : CONNECTION_TABLE.slots) {
        if (CONNECTION_TABLE.count <= 0)
            break;
        if (slot == nullptr)
            continue;
        sqlite3* database;
        std::memcpy(&database, slot + CONNECTION_DATABASE, sizeof database);
        exec_sql(database, "rollback", nullptr);
        // Closed as well, so that the library's memory and file locks go back before exit.
        sqlite.close(database);
        set_database(slot, nullptr);
        slot = nullptr;
        CONNECTION_TABLE.count--;
    }
}

// openDb(kind, library, database path): the operands are evaluated library, path, kind.
ValueHandle open_database(uint8_t* op)
{
    ValueHold library(evaluate(operation_operand(op, 1)));
    if (value_type(library.value) != TYPE_STRING)
        raise_eval_error(ERR_BAD_DATABASE_NAME);
    ValueHold path(evaluate(operation_operand(op, 2)));
    if (value_type(path.value) != TYPE_STRING)
        raise_eval_error(ERR_BAD_DATABASE_NAME);
    ValueHold kind_text(evaluate(operation_operand(op, 0)));
    if (value_type(kind_text.value) != TYPE_STRING)
        raise_eval_error(ERR_BAD_DATABASE_NAME);
    int kind = find_kind_index(string_text(kind_text.value), string_length(kind_text.value));
    if (kind == 0)
        raise_eval_error(ERR_BAD_DATABASE_NAME);
    uint8_t* record;
    StorageHandle storage = alloc_storage(16, &record);
    std::memset(record, 0, 16);
    record[0] = TYPE_CONNECTION;
    record[CONNECTION_KIND] = static_cast<uint8_t>(kind);
    record[CONNECTION_PLACEHOLDER] = static_cast<uint8_t>(DB_KIND_PLACEHOLDERS[kind]);
    record[CONNECTION_NUMBERED] = DB_KIND_NUMBERED[kind];
    ValueHandle connection = make_handle(TYPE_CONNECTION, storage);
    std::string library_text(string_text(library.value),
                             std::min(static_cast<size_t>(string_length(library.value)), LIBRARY_TEXT_LIMIT));
    library_text.resize(std::strlen(library_text.c_str()));
    connect_database(connection, library_text.c_str(), string_text(path.value));
    return connection;
}

// closeDb(connection[, "commit" or "rollback" or a beginning of either]).
ValueHandle close_database(uint8_t* op)
{
    ValueHold connection(evaluate(operation_operand(op, 0)));
    if (value_type(connection.value) != TYPE_CONNECTION || connection_database(connection.value) == nullptr)
        raise_eval_error(ERR_BAD_CLOSE_ARGUMENT);
    bool commit = false;
    if (operation_count(op) > 1) {
        ValueHold action(evaluate(operation_operand(op, 1)));
        if (value_type(action.value) != TYPE_STRING)
            raise_eval_error(ERR_CLOSE_ACTION_NOT_STRING);
        const char* text = string_text(action.value);
        int32_t length = string_length(action.value);
        if (!is_prefix_of(text, length, "commit") && !is_prefix_of(text, length, "rollback"))
            raise_eval_error(ERR_BAD_CLOSE_ACTION);
        commit = length > 0 && (text[0] == 'c' || text[0] == 'C');
    }
    sqlite3* database = connection_database(connection.value);
    if (commit) {
        ExecError error;
        if (exec_sql(database, "commit", &error) != 0)
            raise_eval_error(ERR_SQLITE_COMMIT_FAILED, error.text);
    } else {
        exec_sql(database, "rollback", nullptr);
    }
    if (sqlite.close(database) != 0)
        raise_database_error(ERR_SQLITE_CLOSE_FAILED, database);
    uint8_t* record = value_address(connection.value);
    set_database(record, nullptr);
    for (uint8_t*& slot : CONNECTION_TABLE.slots) {
        if (slot == record) {
            slot = nullptr;
            CONNECTION_TABLE.count--;
            break;
        }
    }
    return VALUE_UNDEFINED;
}
