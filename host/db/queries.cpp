// The database statements that read and change rows: execute, select, selectExists,
// selectHash, record_hash and selectInto, all over run_query but execute.
#include "host/db/queries.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/values/array_building.h"
#include "engine/compile/compile_state_scope.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/name_table.h"
#include "engine/values/handle_list.h"
#include "engine/run/operand_guard.h"
#include "engine/run/scopes.h"
#include "engine/values/statement_list.h"
#include "engine/compile/source_scanner.h"
#include "engine/compile/statement_compiler.h"
#include "engine/compile/tokenizer.h"
#include "engine/values/value_hold.h"
#include "engine/run/value_place.h"
#include "host/db/connections.h"
#include "host/db/sqlite_binding.h"
#include "host/field_codec.h"

namespace {

// Turns a script's SQL operand into a compiled SQL object, renders its bind values, prepares and
// binds the statement, then steps it. The reading statements share one loop, which checks the
// columns before the first row and hands rows on by mode: to a callback, to the text of a
// front-end record, or left in the row buffer. Results gather in a QuerySink, which owns their
// references until they are moved or copied into the returned value. Binds are rendered before the
// database handle is fetched, because their expressions run script code.
constexpr int32_t COLUMN_LIMIT = 256;
constexpr int32_t COLUMN_NAME_LIMIT = 511;
constexpr int32_t NAME_FIELD_BYTES = 4096;

// A prepared statement, finalized on every way out that did not finalize it already.
struct PreparedStatement {
    // Null means there is nothing to finalize. Copying is deleted because two owners would
    // finalize the same statement twice.
    sqlite3_stmt* statement = nullptr;
    PreparedStatement() = default;
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;
    ~PreparedStatement()
    {
        if (statement != nullptr)
            sqlite.finalize(statement);
    }
    int finalize()
    {
        int result = sqlite.finalize(statement);
        // Cleared whatever the result was, so that the destructor does not finalize the statement
        // again when the caller raises on a non-zero result.
        statement = nullptr;
        return result;
    }
};

void prepare_statement(sqlite3* database, ValueHandle sql, PreparedStatement* prepared, ErrorId error)
{
    const char* text = sql_text(sql);
    int length = static_cast<int>(load_u32(sql_record(sql) + SQL_TEXT_LENGTH));
    // The length passed includes the closing NUL, which tells SQLite that the text is terminated
    // and spares it a copy.
    if (sqlite.prepare_v2(database, text, length + 1, &prepared->statement, nullptr) != 0) {
        prepared->statement = nullptr;
        raise_database_error(error, database);
    }
}

// Records the cells of the row that sqlite3_step made ready.
void read_row_cells(sqlite3_stmt* statement, RowBuffer* rows)
{
    // Cells are packed one after another and found by offset, so the buffer may move when it
    // grows. With the cells "ab" and "" the offsets are 0 and 4: two bytes of text, the NUL and
    // one spare byte. Each row starts again at 0 and overwrites the row before it.
    int32_t position = 0;
    for (int32_t j = 0; j < rows->column_count; j++) {
        // The type must be read before column_text, which may convert the value and leave its type
        // undefined. Text, BLOB and NULL all count as type 3.
        int type = sqlite.column_type(statement, j);
        rows->types[j] = static_cast<uint8_t>(type == 1 ? 1 : type == 2 ? 2 : 3);
        const unsigned char* text = sqlite.column_text(statement, j);
        int32_t bytes = sqlite.column_bytes(statement, j);
        // A NULL cell has no text and is recorded with length 0, so it later becomes an empty
        // string.
        if (bytes < 0 || text == nullptr)
            bytes = 0;
        if (static_cast<size_t>(position + bytes + 4) >= rows->text.size())
            rows->text.resize(rows->text.size() + static_cast<size_t>(bytes) + 4096);
        rows->offsets[j] = position;
        rows->lengths[j] = bytes;
        if (bytes > 0)
            std::memcpy(rows->text.data() + position, text, static_cast<size_t>(bytes));
        // The NUL is needed by make_cell_value, whose number readers stop at it.
        rows->text[static_cast<size_t>(position + bytes)] = 0;
        position += bytes + 2;
    }
}

// The Z/Y cells of the ready row: "10" for an empty cell, 'N' or 'a' with the length for
// an INTEGER or FLOAT text, the CountedText of any other text.
void append_front_cells(sqlite3_stmt* statement, int32_t columns, RecordText* cells)
{
    // One buffer serves all the text cells of the row and grows only when a cell needs more. By
    // the formula below, 1359 bytes of text need 4095 and still fit, while 1360 need 4098 and make
    // it grow.
    std::vector<char> buffer(NAME_FIELD_BYTES);
    for (int32_t j = 0; j < columns; j++) {
        int type = sqlite.column_type(statement, j);
        const char* text = reinterpret_cast<const char*>(sqlite.column_text(statement, j));
        int32_t bytes = sqlite.column_bytes(statement, j);
        if (bytes <= 0 || text == nullptr) {
            append_chunked_text(*cells, "10", 2);
        } else if (type == 1 || type == 2) {
            // The head character carries both kind and length: the INTEGER 42 is written as "P42"
            // ('N' + 2), the FLOAT 1.5 as "d1.5" ('a' + 3).
            char head = static_cast<char>((type == 1 ? 'N' : 'a') + bytes);
            append_chunked_text(*cells, &head, 1);
            append_chunked_text(*cells, text, bytes);
        } else {
            auto needed = static_cast<size_t>(3 * bytes + 18);
            if (buffer.size() < needed)
                buffer.resize(needed);
            char* field;
            int32_t length = encode_field_in_place(text, bytes, buffer.data(), static_cast<int32_t>(buffer.size()),
                                                   &field);
            append_chunked_text(*cells, field, length);
        }
    }
}

ValueHandle take_array(std::vector<ValueHandle>* values)
{
    // Expects each value to carry a reference already. The new array is returned without one of
    // its own, so a caller that keeps it must add one.
    auto n = static_cast<int32_t>(values->size());
    ValueHandle array = make_empty_array(n);
    for (ValueHandle v : *values)
        append_element(array, v);  // the reference moves into the array
    // Emptying the list stops the previous owner, a CellOwner or the QuerySink, from releasing
    // references that the array now holds.
    values->clear();
    return array;
}

int collect_row_array(RowBuffer* rows, int32_t, QuerySink* sink)
{
    // The owner below releases the cells made so far if a later one raises. After take_array the
    // list is empty and it has nothing left to do.
    std::vector<ValueHandle> cells;
    struct CellOwner {
        std::vector<ValueHandle>* cells;
        ~CellOwner()
        {
            for (ValueHandle v : *cells)
                release_value(v);
        }
    } owner{&cells};
    for (int32_t j = 0; j < rows->column_count; j++)
        cells.push_back(add_ref(make_cell_value(rows, j)));
    sink->values.push_back(add_ref(take_array(&cells)));
    // Zero lets run_query go on to the next row; any other result makes it raise
    // ERR_TOO_MANY_RECORDS.
    return 0;
}

int collect_row_hash(RowBuffer* rows, int32_t, QuerySink* sink)
{
    // Key ids and values alternate, so the values sit at 1, 3, 5 and so on. They carry no
    // reference here: make_object adds its own, and the owner then frees just the values that no
    // object took, which is all of them if something raises first.
    std::vector<uint32_t> records;
    struct CellOwner {
        std::vector<uint32_t>* records;
        ~CellOwner()
        {
            for (size_t i = 1; i < records->size(); i += 2)
                free_if_unreferenced((*records)[i]);
        }
    } owner{&records};
    for (int32_t j = 0; j < rows->column_count; j++) {
        // The keys were interned once by run_query, which fills column_keys in QUERY_HASHES mode
        // only; this callback must not be used with another mode.
        records.push_back(sink->column_keys[static_cast<size_t>(j)]);
        records.push_back(make_cell_value(rows, j));
    }
    sink->values.push_back(add_ref(make_object(records.data(), rows->column_count)));
    return 0;
}

int collect_hash_pair(RowBuffer* rows, int32_t, QuerySink* sink)
{
    // The key is the text of the first column whatever its type, so a NULL gives the empty key. A
    // query with a single column gives every key the value undefined.
    const char* key = rows->text.data() + rows->offsets[0];
    uint32_t id = intern_text(key, rows->lengths[0]);
    ValueHandle value = rows->column_count > 1 ? make_cell_value(rows, 1) : VALUE_UNDEFINED;
    // Id and value are both made before either is stored, so a failure in making them leaves the
    // list in whole pairs.
    sink->pairs.push_back(id);
    sink->pairs.push_back(add_ref(value));
    return 0;
}

// The query of a statement whose operands are a connection and an SQL text, its markers
// bound, every row handed to callback; returns the row count.
int32_t collect_query_rows(uint8_t* op, int mode, RowCallback callback, QuerySink* sink)
{
    // The guard, the binds and the row buffer all end with this call. A callback must therefore
    // copy what it needs into the sink, which belongs to the caller.
    ValueHandle connection;
    SqlObjectGuard sql(check_and_compile_statement(op, &connection, SQL_MODE_QUERY, nullptr));
    BindBuffer binds;
    render_named_binds(sql.sql, &binds);
    RowBuffer rows;
    sink->row_callback = callback;
    return run_query(connection, sql.sql, mode, &binds, &rows, sink);
}

ValueHandle run_select_rows(uint8_t* op, bool exists_only)
{
    QuerySink sink;
    int32_t count = collect_query_rows(op, QUERY_ROWS, collect_row_array, &sink);
    // The existence test reads the whole result as well; the rows collected on the way are
    // released with the sink.
    if (exists_only)
        return count > 0 ? VALUE_TRUE : VALUE_FALSE;
    return take_array(&sink.values);
}

}  // namespace

QuerySink::~QuerySink()
{
    // Whatever was not moved out is released here, also when an error unwinds. In pairs only the
    // odd positions are values; the even ones are name ids and hold no reference.
    for (ValueHandle v : values)
        release_value(v);
    for (size_t i = 1; i < pairs.size(); i += 2)
        release_value(pairs[i]);
}

ValueHandle make_cell_value(const RowBuffer* rows, int32_t column)
{
    const char* text = rows->text.data() + rows->offsets[column];
    switch (rows->types[column]) {
    case 1: {
        // Integers outside 32 bits saturate instead of wrapping: 3000000000 becomes 2147483647 and
        // -3000000000 becomes -2147483648.
        long long n = std::strtoll(text, nullptr, 10);
        if (n > INT32_MAX)
            n = INT32_MAX;
        if (n < INT32_MIN)
            n = INT32_MIN;
        return make_integer(static_cast<int32_t>(n));
    }
    case 2:
        return make_double(std::strtod(text, nullptr));
    default:
        return make_string(text, rows->lengths[column]);
    }
}

int32_t run_query(ValueHandle connection, ValueHandle sql, int mode, BindBuffer* binds, RowBuffer* rows,
                  QuerySink* sink)
{
    // Numbered markers take their values from the rows operand of execute, which a query does not
    // have.
    if (sql_numbered_count(sql) > 0)
        raise_eval_error(ERR_BAD_BIND);
    sqlite3* database = require_open_connection(connection);
    PreparedStatement prepared;
    prepare_statement(database, sql, &prepared, ERR_QUERY_PREPARE_FAILED);
    bind_named_markers(database, prepared.statement, sql, binds);
    int32_t columns = sqlite.column_count(prepared.statement);
    // At most 255 columns pass. This and the other column checks come before the first step, so a
    // refused query has delivered no row.
    if (columns >= COLUMN_LIMIT)
        raise_eval_error(ERR_TOO_MANY_COLUMNS);
    // Set before stepping because the callbacks and send_query_table read it, the latter even when
    // no row comes.
    rows->column_count = columns;
    if (mode == QUERY_INTO && columns != sink->destinations)
        raise_eval_error(ERR_COLUMN_COUNT_MISMATCH);
    if (mode == QUERY_HASHES) {
        for (int32_t j = 0; j < columns; j++) {
            const char* name = sqlite.column_name(prepared.statement, j);
            if (name == nullptr)
                raise_database_error(ERR_COLUMN_NAME_FAILED, database);
            // Longer names are cut, so two columns whose names share their first 511 bytes get the
            // same key.
            auto length = static_cast<int32_t>(strnlen(name, COLUMN_NAME_LIMIT));
            sink->column_keys.push_back(intern_text(name, length));
        }
    }
    if (mode == QUERY_FRONT_NAMED_CELLS) {
        // A fixed size is enough here: by the sizing used in append_front_cells, a name of 511
        // bytes needs 3 * 511 + 18 = 1551.
        std::vector<char> buffer(NAME_FIELD_BYTES);
        for (int32_t j = 0; j < columns; j++) {
            const char* name = sqlite.column_name(prepared.statement, j);
            if (name == nullptr)
                raise_database_error(ERR_COLUMN_NAME_FAILED, database);
            char* field;
            int32_t length = encode_field_in_place(name, static_cast<int32_t>(strnlen(name, COLUMN_NAME_LIMIT)),
                                                   buffer.data(), NAME_FIELD_BYTES, &field);
            sink->header.append(field, static_cast<size_t>(length));
        }
    }
    int32_t count = 0;
    while (sqlite.step(prepared.statement) == SQLITE_ROW_READY) {
        // A second row is refused before it is read. After a successful run the buffer therefore
        // still holds the one row that select_into_variables stores.
        if (mode == QUERY_INTO && count > 0)
            raise_eval_error(ERR_BAD_RECORD_COUNT);
        // The front-end modes write straight into the record text and use neither the row buffer
        // nor a callback.
        if (mode == QUERY_FRONT_CELLS || mode == QUERY_FRONT_NAMED_CELLS) {
            append_front_cells(prepared.statement, columns, sink->cells);
            count++;
            continue;
        }
        read_row_cells(prepared.statement, rows);
        // The mode is tested first because QUERY_INTO sets no callback to call.
        if (mode != QUERY_INTO && sink->row_callback(rows, count, sink) != 0)
            raise_eval_error(ERR_TOO_MANY_RECORDS);
        count++;
    }
    sink->row_count = count;
    // The loop ends on any result but a row, so a failed step looks like the end of the data
    // there. SQLite returns that step's error again from reset, and this is where it is raised.
    if (sqlite.reset(prepared.statement) != 0)
        raise_database_error(ERR_QUERY_RESET_FAILED, database);
    if (prepared.finalize() != 0)
        raise_database_error(ERR_QUERY_FINALIZE_FAILED, database);
    return count;
}

ValueHandle execute_row_batches(ValueHandle connection, ValueHandle sql, const BindBuffer* named,
                                const BindBuffer* rows, int32_t row_count)
{
    sqlite3* database = require_open_connection(connection);
    PreparedStatement prepared;
    prepare_statement(database, sql, &prepared, ERR_BATCH_PREPARE_FAILED);
    // Bound once for the whole batch: SQLite keeps bindings across a reset, so the loop has to
    // replace only the row's own markers.
    bind_named_markers(database, prepared.statement, sql, named);
    int32_t changes = 0;
    for (int32_t r = 0; r < row_count; r++) {
        bind_row_markers(database, prepared.statement, sql, rows, r);
        int result = sqlite.step(prepared.statement);
        // A statement that yields a row counts as failed too. The first failure ends the batch,
        // and nothing here undoes the rows already applied; they belong to the connection's open
        // transaction.
        if (result != 0 && result != SQLITE_ALL_DONE)
            raise_database_error(ERR_BATCH_STEP_FAILED, database);
        changes += sqlite.changes(database);
        // The reset must come before the next turn, since SQLite refuses to bind on a statement
        // that was stepped and not reset.
        if (sqlite.reset(prepared.statement) != 0)
            raise_database_error(ERR_BATCH_RESET_FAILED, database);
    }
    if (prepared.finalize() != 0)
        raise_database_error(ERR_BATCH_FINALIZE_FAILED, database);
    return changes;
}

// execute(connection, SQL text[, rows]): the number of rows changed.
ValueHandle execute_statement(uint8_t* op)
{
    ValueHandle connection;
    SqlObjectGuard sql(check_and_compile_statement(op, &connection, SQL_MODE_STATEMENT, nullptr));
    BindBuffer named;
    render_named_binds(sql.sql, &named);
    // Fetched after the binds are rendered, because script code in their expressions can close the
    // connection.
    sqlite3* database = require_open_connection(connection);
    int32_t changes;
    if (operation_count(op) < 3) {
        if (sql_numbered_count(sql.sql) > 0)
            raise_eval_error(ERR_BAD_BIND);
        // Without markers there is nothing to bind, and the text goes to exec_sql directly instead
        // of through a prepared statement.
        if (sql_marker_count(sql.sql) == 0) {
            ExecError error;
            if (exec_sql(database, sql_text(sql.sql), &error) != 0)
                raise_eval_error(ERR_SQLITE_EXEC_FAILED, error.text);
            changes = sqlite.changes(database);
        } else {
            PreparedStatement prepared;
            prepare_statement(database, sql.sql, &prepared, ERR_EXECUTE_PREPARE_FAILED);
            bind_named_markers(database, prepared.statement, sql.sql, &named);
            int result = sqlite.step(prepared.statement);
            if (result != 0 && result != SQLITE_ALL_DONE)
                raise_database_error(ERR_EXECUTE_STEP_FAILED, database);
            changes = sqlite.changes(database);
            if (sqlite.reset(prepared.statement) != 0)
                raise_database_error(ERR_EXECUTE_RESET_FAILED, database);
            if (prepared.finalize() != 0)
                raise_database_error(ERR_EXECUTE_FINALIZE_FAILED, database);
        }
    } else {
        // The guard keeps the rows operand alive while its values are rendered. That is script
        // work again, so execute_row_batches looks the connection up anew rather than taking the
        // handle fetched above.
        OperandGuard rows_value(evaluate(operation_operand(op, 2)));
        if (value_type(rows_value.value) != TYPE_ARRAY)
            raise_eval_error(ERR_BAD_SQL_LAST_ARGUMENT);
        BindBuffer rows;
        int32_t row_count = render_batch_binds(&rows, rows_value.value, sql.sql);
        if (row_count < 0)
            raise_eval_error(ERR_BAD_SQL_LAST_ARGUMENT);
        changes = execute_row_batches(connection, sql.sql, &named, &rows, row_count);
    }
    return make_integer(changes);
}

ValueHandle select_rows(uint8_t* op) { return run_select_rows(op, false); }
ValueHandle test_rows_exist(uint8_t* op) { return run_select_rows(op, true); }

// selectHash(connection, query): an Array of one Object per row, keyed by column name.
ValueHandle select_rows_as_hashes(uint8_t* op)
{
    QuerySink sink;
    collect_query_rows(op, QUERY_HASHES, collect_row_hash, &sink);
    return take_array(&sink.values);
}

// record_hash(connection, query): one Object of first-column text -> second-column value.
ValueHandle select_pairs_as_hash(uint8_t* op)
{
    QuerySink sink;
    collect_query_rows(op, QUERY_ROWS, collect_hash_pair, &sink);
    // Two entries make one pair, so three rows give six entries and n = 3. The sink drops its
    // references on return, after the object has added its own.
    auto n = static_cast<int32_t>(sink.pairs.size() / 2);
    ValueHandle object = make_object(sink.pairs.data(), n);  // adds the object's own references
    return object;
}

// selectInto(connection, query, destination, ...): the one row's cells stored into the
// destinations; the number of rows read.
ValueHandle select_into_variables(uint8_t* op)
{
    ValueHandle connection;
    SqlObjectGuard sql(check_and_compile_statement(op, &connection, SQL_MODE_QUERY, nullptr));
    int32_t n = operation_count(op);
    std::vector<ValuePlace> places;
    for (int32_t i = 2; i < n; i++) {
        // Evaluating an operand leaves its place in value_ptr. Clearing it first keeps the
        // previous operand's place from being taken for one that has none, such as a literal.
        clear_value_ptr();
        free_if_unreferenced(evaluate(operation_operand(op, i)));
        if (value_ptr.kind == VALUE_PTR_NONE)
            raise_eval_error(ERR_BAD_SELECT_INTO_TARGET);
        places.push_back(value_ptr);
    }
    BindBuffer binds;
    render_named_binds(sql.sql, &binds);
    RowBuffer rows;
    QuerySink sink;
    sink.destinations = n - 2;
    int32_t count = run_query(connection, sql.sql, QUERY_INTO, &binds, &rows, &sink);
    // With no row the destinations keep their old values and the result is 0.
    if (count > 0) {
        for (int32_t j = 0; j < sink.destinations; j++) {
            ValuePlace& place = places[static_cast<size_t>(j)];
            ValueHandle value = make_cell_value(&rows, j);
            // The places were found before the binds were rendered and the earlier cells stored,
            // so each is resolved again just before use. A place that no longer resolves is
            // skipped and its value freed.
            if (!resolve_place_again(&place)) {
                free_if_unreferenced(value);
                continue;
            }
            store_into_place(place, add_ref(value));
            free_if_unreferenced(value);  // a lastIndex place keeps only the number
        }
    }
    return make_integer(count);
}

namespace {

// The rewritten text reads the row under this name, so it has to be the name of the local that
// map_records pushes as ID_RECORD_COLUMN.
constexpr char RECORD_COLUMN_NAME[] = "_c__o__l__m_";

// The statement text of record_map with each %N written as the row local: %0 the whole row,
// %N its element N - 1. Records the highest N.
std::string rewrite_record_map_text(const char* text, int32_t* highest)
{
    std::string out;
    std::string source(text);
    const char* start = source.c_str();
    const char* resume = start;
    *highest = 0;
    // Only a % outside quotes counts, and a digit must follow it directly. "f(%2, %0)" becomes
    // "f(_c__o__l__m_[1], _c__o__l__m_)" with *highest = 2.
    for (char* p = find_unquoted_char(resume, '%'); p != nullptr; p = find_unquoted_char(resume, '%')) {
        out.append(resume, static_cast<size_t>(p - resume));
        const char* q = p + 1;
        if (*q < '0' || *q > '9')
            raise_eval_error(ERR_BAD_RECORD_MAP_TEXT);
        int32_t n = 0;
        while (*q >= '0' && *q <= '9') {
            // Further digits are skipped once n reaches 100000, so it cannot overflow. Such a
            // number is still above any column count and is refused at the first row.
            if (n < 100000)
                n = n * 10 + (*q - '0');
            q++;
        }
        out += RECORD_COLUMN_NAME;
        if (n > 0)
            out += "[" + std::to_string(n - 1) + "]";
        if (n > *highest)
            *highest = n;
        resume = q;
    }
    out += resume;
    return out;
}

// Handed to the row callback through the sink's context. It points into the frame of map_records,
// which outlives the query.
struct RecordMapState {
    HandleList* statements;
    int32_t slot;
};

int run_record_map_row(RowBuffer* rows, int32_t, QuerySink* sink)
{
    auto* state = static_cast<RecordMapState*>(sink->context);
    // Checked per row, so a %N beyond the last column raises nothing when the query returns no
    // rows.
    if (rows->column_count < rows->highest_column)
        raise_eval_error(ERR_BAD_RECORD_MAP_COLUMN);
    std::vector<ValueHandle> cells;
    for (int32_t j = 0; j < rows->column_count; j++)
        cells.push_back(add_ref(make_cell_value(rows, j)));
    ValueHandle row = add_ref(take_array(&cells));
    locals.slots[state->slot].value = row;
    struct RowRelease {
        int32_t slot;
        ~RowRelease()
        {
            // Takes whatever the slot holds now, since the statements may have assigned the local.
            // The slot is set to undefined before the release so that it does not keep a dead
            // handle, and this also happens when a statement raises.
            ValueHandle row = locals.slots[slot].value;
            locals.slots[slot].value = VALUE_UNDEFINED;
            release_value(row);
        }
    } release{state->slot};
    for (int32_t i = 0; i < state->statements->count; i++)
        free_if_unreferenced(evaluate(state->statements->items[i]));
    return 0;
}

}  // namespace

// record_map(connection, query, statement text): the text's statements run once per row
// with the row in the local _c__o__l__m_ (%N in the text).
ValueHandle map_records(uint8_t* op)
{
    ValueHandle connection;
    SqlObjectGuard sql(check_and_compile_statement(op, &connection, SQL_MODE_QUERY, nullptr));
    BindBuffer binds;
    render_named_binds(sql.sql, &binds);
    RowBuffer rows;
    // Declared outside the block because line_start points into it and the statements are compiled
    // from it, while the operand's own value can go at once.
    std::string text;
    {
        OperandGuard statement_text(evaluate(operation_operand(op, 2)));
        if (value_type(statement_text.value) != TYPE_STRING)
            raise_eval_error(ERR_RECORD_MAP_TEXT_NOT_STRING);
        text = rewrite_record_map_text(string_text(statement_text.value), &rows.highest_column);
    }
    StatementList<64> statements(RELEASE_STATEMENTS);
    {
        CompileStateScope scope;
        // The text is compiled as part of the calling module at the line now running, the low 16
        // bits of running_position.
        loading_module = running_module;
        parse_line = static_cast<uint16_t>(running_position & 0xFFFF);
        line_start = text.data();
        compile_mark = 0x80;
        compile_statement_list(text.data(), &statements.list, true, true);
    }
    if (statements.list.count == 0)
        raise_eval_error(ERR_RECORD_MAP_NO_STATEMENTS);
    // Saved before the row local is pushed, so the restore removes the local and undoes the change
    // to block_depth on every way out.
    ScopeState saved = save_scope_state();
    struct ScopeRestore {
        ScopeState state;
        ~ScopeRestore() { restore_scope_state(state); }
    } restore{saved};
    RecordMapState state{&statements.list, push_local(ID_RECORD_COLUMN, VALUE_UNDEFINED)};
    // Outside every block the lookup reads no locals: the row local counts as a block of its
    // own, so that top-level code sees it too.
    if (block_depth == 0)
        block_depth = 1;
    QuerySink sink;
    sink.row_callback = run_record_map_row;
    sink.context = &state;
    run_query(connection, sql.sql, QUERY_ROWS, &binds, &rows, &sink);
    return VALUE_UNDEFINED;
}

namespace {

int32_t write_count_field(int32_t n, char* out)
{
    char digits[16];
    int k = std::snprintf(digits, sizeof digits, "%d", n);
    // The number of digits comes first, then the digits, with no NUL: 0 gives "10", 42 gives
    // "242". The result is the number of bytes written.
    out[0] = static_cast<char>('0' + k);
    std::memcpy(out + 1, digits, static_cast<size_t>(k));
    return k + 1;
}

// The Z or Y record of a query's result under a front-end name; the rows written.
ValueHandle send_query_table(uint8_t* op, bool with_names)
{
    ValueHandle connection;
    ValueHandle name = VALUE_UNDEFINED;
    SqlObjectGuard sql(check_and_compile_statement(op, &connection, SQL_MODE_QUERY, &name));
    ValueHold name_hold(name);  // the bind expressions may reassign the name's variable
    char name_buffer[1024];
    char* name_field;
    // Encoded before the binds are rendered. The field lies inside name_buffer, so that buffer
    // must live until the record is written.
    int32_t name_length =
        encode_field_in_place(string_text(name), string_length(name), name_buffer, sizeof name_buffer, &name_field);
    BindBuffer binds;
    render_named_binds(sql.sql, &binds);
    RowBuffer rows;
    QuerySink sink;
    // The cells are gathered apart from the record because its head holds the row count, known
    // only after the last row. A query that fails thus writes nothing to the front end.
    RecordText cells;
    sink.cells = &cells;
    int32_t count = run_query(connection, sql.sql, with_names ? QUERY_FRONT_NAMED_CELLS : QUERY_FRONT_CELLS, &binds,
                              &rows, &sink);
    RecordText record;
    char head[40];
    head[0] = with_names ? 'Y' : 'Z';
    // For 3 columns and 12 rows the head of a Z record is "Z13212": the letter, "13" and "212".
    // The name follows, then the column names of a Y record, then the cells.
    int32_t n = 1 + write_count_field(rows.column_count, head + 1);
    n += write_count_field(count, head + n);
    append_chunked_text(record, head, n);
    append_chunked_text(record, name_field, name_length);
    write_record_text(record);
    if (!sink.header.empty())
        front_write(sink.header.data(), sink.header.size());
    write_record_text(cells);
    FRONT_RECORD_COUNTERS.tables++;
    return make_integer(count);
}

}  // namespace

ValueHandle send_table_to_front(uint8_t* op) { return send_query_table(op, false); }
ValueHandle send_named_table_to_front(uint8_t* op) { return send_query_table(op, true); }
