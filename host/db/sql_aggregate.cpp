// sql_aggregate(connection, query, definition[, order list]): the query's rows cut into segments by
// their key columns, sorted into buckets by their group columns, and summed, counted and
// compared in the program; one [key text, bucket list text, values] triple per segment.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/values/array_building.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/global_variables.h"
#include "engine/values/name_table.h"
#include "engine/run/operand_guard.h"
#include "engine/values/value_hold.h"
#include "host/db/connections.h"
#include "host/db/sql_statements.h"
#include "host/db/sqlite_binding.h"

namespace {

// The limit holds for each column list on its own: up to 511 slots, 511 key columns and 511 group
// columns.
constexpr int32_t AGGREGATE_LIST_LIMIT = 511;

// Row cells are filled with the last four types. CELL_EMPTY stays only in a cell nothing has been
// stored in, and the first cell of the previous key uses it to say that no row has come yet.
enum AggregateCellType : uint16_t {
    CELL_EMPTY = 0,
    CELL_INTEGER = 1,
    CELL_FLOAT = 2,
    CELL_TEXT = 3,
    CELL_NULL = 9,
};

// One value of a row, of the previous key or of an accumulator. A text is held by the cell.
struct AggregateCell {
    int32_t integer = 0;
    double number = 0;
    std::string text;
    int32_t count = 0;  // an accumulator's row count
    uint16_t type = CELL_EMPTY;
};

// The working state of one run. slot_operations and slot_columns run in parallel, and with n
// operations the accumulator of operation i in bucket b is slots[n * b + i]. Without group columns
// there is a single unnamed bucket 0 and bucket_count stays 0.
struct AggregateState {
    std::vector<AggregateCell> row;       // the current row, one cell per query column
    std::vector<AggregateCell> key;       // the previous key's cells
    std::vector<AggregateCell> slots;     // bucket count x slot count accumulators
    std::vector<std::string> tuples;      // the bucket tuples, in bucket order
    std::string bucket_text;              // the tuples joined
    std::vector<ValueHandle> results;     // the triples made so far, one reference each
    std::vector<uint32_t> slot_operations;
    std::vector<int32_t> slot_columns;
    std::vector<int32_t> key_columns;
    std::vector<int32_t> group_columns;
    int32_t bucket_count = 0;
    // -1 means that no row count was asked for; 0 or more is the running count of the segment. The
    // same field is thus both switch and counter, so a reset must leave -1 alone.
    int32_t total_count = -1;
    int32_t total_column = -1;
    // When true, tuples, bucket_text and bucket_count are fixed before the query starts and
    // outlast each segment; otherwise they are rebuilt for each segment from its rows.
    bool order_list = false;
    AggregateCell total;
    AggregateState() = default;
    AggregateState(const AggregateState&) = delete;
    AggregateState& operator=(const AggregateState&) = delete;
    ~AggregateState()
    {
        for (ValueHandle v : results)
            release_value(v);
    }
};

// Owns the values of a list being built, until they move into an Array.
struct ValueListOwner {
    std::vector<ValueHandle> values;
    ValueListOwner() = default;
    ValueListOwner(const ValueListOwner&) = delete;
    ValueListOwner& operator=(const ValueListOwner&) = delete;
    ~ValueListOwner()
    {
        for (ValueHandle v : values)
            release_value(v);
    }
    // Takes a reference of its own. A value that already carries a reference to hand over goes
    // into values directly, without push.
    void push(ValueHandle v) { values.push_back(add_ref(v)); }
    ValueHandle take_array()
    {
        ValueHandle array = make_empty_array(static_cast<int32_t>(values.size()));
        for (ValueHandle v : values)
            append_element(array, v);
        // The references now belong to the array, so the list is emptied to keep the destructor
        // from releasing them a second time.
        values.clear();
        return array;
    }
};

// Finalizes the statement when an error leaves run_aggregate_query early. The normal path
// finalizes by hand to see the result code, then clears the pointer so that it is not done twice.
struct PreparedAggregate {
    sqlite3_stmt* statement = nullptr;
    PreparedAggregate() = default;
    PreparedAggregate(const PreparedAggregate&) = delete;
    PreparedAggregate& operator=(const PreparedAggregate&) = delete;
    ~PreparedAggregate()
    {
        if (statement != nullptr)
            sqlite.finalize(statement);
    }
};

[[noreturn]] void raise_column_index()
{
    raise_eval_error(ERR_AGGREGATE_BAD_COLUMN_INDEX);
}

// Turns a column number counted from 1 into an index counted from 0, so 3 becomes 2. Only the
// lower bound is tested here; the upper one has to wait until the prepared statement tells its
// column count.
int32_t column_of(ValueHandle value)
{
    if (value_type(value) != TYPE_INTEGER || integer_value(value) < 1)
        raise_column_index();
    return integer_value(value) - 1;
}

// Appends the column, or each column of an Array, to the list (and a slot of operation
// `operation` per column when slots is given).
void add_columns(ValueHandle value, std::vector<int32_t>* columns, std::vector<uint32_t>* operations,
                 uint32_t operation)
{
    // The columns are gathered first and appended only after all of them and the limit have
    // passed, so both output lists grow together.
    std::vector<int32_t> found;
    if (value_type(value) == TYPE_ARRAY) {
        const uint8_t* cell = cell_ptr(value);
        int32_t n = array_count(cell);
        const uint8_t* items = storage_ptr(array_items(cell));
        for (int32_t i = 0; i < n; i++)
            found.push_back(column_of(load_u32(items + 4 * i)));
    } else {
        found.push_back(column_of(value));
    }
    if (columns->size() + found.size() > AGGREGATE_LIST_LIMIT)
        raise_eval_error(ERR_AGGREGATE_TOO_MANY_KEYS);
    for (int32_t c : found) {
        columns->push_back(c);
        if (operations != nullptr)
            operations->push_back(operation);
    }
}

// Fills the slot, key and group lists in the order of the Hash's pairs, which also fixes the order
// of the values in each bucket. A sum of [3, 4] makes two slots, one per column.
void parse_aggregate_definition(ValueHandle definition, AggregateState* state)
{
    const uint8_t* cell = cell_ptr(definition);
    int32_t n = object_count(cell);
    const uint8_t* pairs = storage_ptr(object_pairs(cell));
    for (int32_t i = 0; i < n; i++) {
        uint32_t id = pair_key(pairs, i) & VAR_NAME_MASK;
        ValueHandle value = pair_value(pairs, i);
        switch (id) {
        case ID_VALUE:
        case ID_SUM:
        case ID_MAX:
        case ID_MIN:
        case ID_AVERAGE:
            add_columns(value, &state->slot_columns, &state->slot_operations, id);
            break;
        case ID_COUNT:
            if (state->slot_columns.size() + 1 > AGGREGATE_LIST_LIMIT)
                raise_eval_error(ERR_AGGREGATE_TOO_MANY_KEYS);
            // A count reads no column. The -1 passes the later upper bound test and makes
            // accumulate_aggregate_row hand over an empty cell.
            state->slot_columns.push_back(-1);
            state->slot_operations.push_back(ID_COUNT);
            break;
        case ID_KEY: add_columns(value, &state->key_columns, nullptr, 0); break;
        case ID_GROUP: add_columns(value, &state->group_columns, nullptr, 0); break;
        case ID_TOTAL: state->total_column = column_of(value); break;
        case ID_TOTAL_COUNT: state->total_count = 0; break;
        default: raise_eval_error(ERR_AGGREGATE_BAD_KEY_COLUMN);
        }
    }
    // Key and group columns alone produce nothing to report, so at least one slot, a total or a
    // total count is required.
    if (state->slot_columns.empty() && state->total_column < 0 && state->total_count < 0)
        raise_eval_error(ERR_AGGREGATE_BAD_ARGUMENT);
}

// Appends the separator and the text of one order-list value.
void append_group_order_text(ValueHandle value, std::string* text, const char* separator)
{
    // Room for the longest double: 309 digits before the point, ten after it, the sign, the point
    // and the closing zero make 322 bytes.
    char number[400];
    *text += separator;
    switch (value_type(value)) {
    case TYPE_NAME:
        *text += name_text(value & VAR_NAME_MASK);
        break;
    case TYPE_INTEGER:
        std::snprintf(number, sizeof number, "%d", integer_value(value));
        *text += number;
        break;
    case TYPE_DOUBLE: {
        int32_t length = std::snprintf(number, sizeof number, "%.10f", double_value(value));
        // Trailing zeros are cut but one digit stays after the point: 2.0000000000 becomes 2.0 and
        // 1.2500000000 becomes 1.25. The result must equal the column text of the row, since
        // buckets are matched by text. Infinity has no point and is left whole.
        const char* point = std::strchr(number, '.');
        if (point != nullptr)
            while (length > point - number + 2 && number[length - 1] == '0')
                length--;
        text->append(number, static_cast<size_t>(length));
        break;
    }
    case TYPE_STRING: text->append(string_text(value), static_cast<size_t>(string_length(value))); break;
    default: raise_eval_error(ERR_AGGREGATE_BAD_GROUP_ORDER);
    }
}

// The number in a cell: CELL_INTEGER or CELL_FLOAT with *integer or *number set, CELL_TEXT
// for a text that is no number, CELL_NULL for a null cell.
int aggregate_cell_to_number(const AggregateCell& cell, int32_t* integer, double* number)
{
    switch (cell.type) {
    case CELL_INTEGER: *integer = cell.integer; return CELL_INTEGER;
    case CELL_FLOAT: *number = cell.number; return CELL_FLOAT;
    case CELL_NULL: return CELL_NULL;
    case CELL_TEXT: break;
    default: raise_eval_error(ERR_AGGREGATE_BAD_CELL_TYPE);
    }
    // An empty text or one above 255 bytes counts as text without being parsed. Otherwise the
    // number must reach to the end: "12" is a number, "12abc" is not.
    if (cell.text.empty() || cell.text.size() > 255)
        return CELL_TEXT;
    char* end;
    double d = std::strtod(cell.text.c_str(), &end);
    if (*end != 0)
        return CELL_TEXT;
    // For a text cell "3.0" gives Integer 3, "2.5" gives a Float, and "3000000000" gives a Float
    // because it exceeds 32 bits. A cell that is already CELL_FLOAT never gets here and stays a
    // Float even when whole.
    double magnitude = std::fabs(d);
    // Only a whole number that an Integer can hold reads as one.
    if (d == 0 || (magnitude - std::floor(magnitude) < 1e-6 && d >= INT32_MIN && d <= INT32_MAX)) {
        *integer = static_cast<int32_t>(d);
        return CELL_INTEGER;
    }
    *number = d;
    return CELL_FLOAT;
}

// Reads an accumulator as a double whichever form it has. Slots start as integers and turn to
// CELL_FLOAT with the first fractional number, so the type must be asked each time.
double accumulator_number(const AggregateCell& cell)
{
    return cell.type == CELL_FLOAT ? cell.number : static_cast<double>(cell.integer);
}

// Adds one cell to a sum. Nulls are skipped, a text that is no number raises, and once a Float has
// been added the accumulator stays a Float: 2 + 3 is Integer 5, then + 0.5 is Float 5.5.
void add_aggregate_cell(AggregateCell* accumulator, const AggregateCell& cell)
{
    int32_t integer = 0;
    double number = 0;
    switch (aggregate_cell_to_number(cell, &integer, &number)) {
    case CELL_NULL: return;
    case CELL_TEXT: raise_eval_error(ERR_AGGREGATE_TEXT_CELL);
    case CELL_INTEGER:
        if (accumulator->type == CELL_FLOAT)
            accumulator->number += integer;
        else
            accumulator->integer = static_cast<int32_t>(static_cast<uint32_t>(accumulator->integer) +
                                                        static_cast<uint32_t>(integer));
        return;
    default:
        accumulator->number = accumulator_number(*accumulator) + number;
        accumulator->type = CELL_FLOAT;
    }
}

ValueHandle aggregate_cell_to_value(const AggregateCell& cell)
{
    switch (cell.type) {
    case CELL_INTEGER: return make_integer(cell.integer);
    case CELL_FLOAT: return make_double(cell.number);
    case CELL_TEXT: return make_string(cell.text.data(), static_cast<int32_t>(cell.text.size()));
    default: return VALUE_UNDEFINED;
    }
}

// Count and average need the separate row count, while the other operations report the cell
// itself. An average is a Float even for whole input, so 3 and 4 give 3.5, and with no rows the
// divisor 1 gives 0.0.
ValueHandle aggregate_slot_to_value(uint32_t operation, const AggregateCell& slot)
{
    if (operation == ID_COUNT)
        return make_integer(slot.count);
    if (operation == ID_AVERAGE)
        return make_double(accumulator_number(slot) / (slot.count == 0 ? 1 : slot.count));
    return aggregate_cell_to_value(slot);
}

AggregateCell integer_cell(int32_t n)
{
    AggregateCell cell;
    cell.type = CELL_INTEGER;
    cell.integer = n;
    return cell;
}

// Makes room for n more cells, growing by n + 256 beyond the capacity; raises 1400 when the
// memory cannot be had.
void reserve_aggregate_cells(std::vector<AggregateCell>* cells, size_t n)
{
    if (cells->size() + n <= cells->capacity())
        return;
    try {
        // The spare 256 cells keep a new bucket from reallocating each time. With three slots per
        // bucket the first growth reserves 259 cells, enough for 86 buckets. The resize that
        // follows then stays within the capacity.
        cells->reserve(cells->capacity() + n + 256);
    } catch (const std::bad_alloc&) {
        raise_eval_error(ERR_NO_MEMORY);
    }
}

// Sets the slots of the buckets from `first` on to their start values.
void init_aggregate_slots(AggregateState* state, int32_t first)
{
    size_t n = state->slot_operations.size();
    // Without operations slots is empty, so the loop body and its i % n are not reached with n =
    // 0.
    for (size_t i = n * static_cast<size_t>(first); i < state->slots.size(); i++) {
        uint32_t operation = state->slot_operations[i % n];
        // Maximum and minimum start near the ends of the 32-bit range, so that ordinary numbers
        // replace them. A bucket of the order list that gets no number reports this start value;
        // sums start at Integer 0.
        state->slots[i] = integer_cell(operation == ID_MAX ? -2147483632 : operation == ID_MIN ? 2147483632 : 0);
    }
}

// Cells of different types differ, so Integer 1 is not Float 1.0. A null equals nothing, not even
// another null, which makes each row with a null key column a segment of its own.
bool same_cell(const AggregateCell& a, const AggregateCell& b)
{
    if (a.type != b.type || a.type == CELL_NULL)
        return false;
    switch (a.type) {
    case CELL_INTEGER: return a.integer == b.integer;
    case CELL_FLOAT: return a.number == b.number;
    default: return a.text == b.text;
    }
}

// Turns the finished segment into its triple. It must run before start_aggregate_segment, which
// clears the slots and buckets read here.
void flush_aggregate_segment(AggregateState* state)
{
    ValueListOwner triple;
    if (!state->key_columns.empty()) {
        // The first row also looks like a key change, but there is no segment before it. The same
        // test makes a keyed query without rows return no triples.
        if (state->key.empty() || state->key[0].type == CELL_EMPTY)
            return;
        std::string text;
        char number[64];
        // The key cells are joined without a separator, and a null adds nothing: "A", 7 and null
        // give "A7". Floats are written with six significant digits.
        for (const AggregateCell& cell : state->key) {
            if (cell.type == CELL_INTEGER) {
                std::snprintf(number, sizeof number, "%d", cell.integer);
                text += number;
            } else if (cell.type == CELL_FLOAT) {
                std::snprintf(number, sizeof number, "%g", cell.number);
                text += number;
            } else if (cell.type == CELL_TEXT) {
                text += cell.text;
            }
        }
        triple.push(make_string(text.data(), static_cast<int32_t>(text.size())));
    } else {
        triple.push(make_string("", 0));
    }
    if (state->group_columns.empty())
        triple.push(make_string("", 0));
    else
        triple.push(make_string(state->bucket_text.data(), static_cast<int32_t>(state->bucket_text.size())));
    ValueListOwner values;
    size_t n = state->slot_operations.size();
    if (state->group_columns.empty()) {
        for (size_t i = 0; i < n; i++)
            values.push(aggregate_slot_to_value(state->slot_operations[i], state->slots[i]));
    } else if (n > 0) {
        // Buckets are written in the order of bucket_text. With only a sum each bucket gives a
        // bare value, as in [6, 7]; with sum and count each gives an Array, as in [[6, 2], [7,
        // 1]].
        for (int32_t b = 0; b < state->bucket_count; b++) {
            const AggregateCell* slots = &state->slots[n * static_cast<size_t>(b)];
            if (n == 1) {
                values.push(aggregate_slot_to_value(state->slot_operations[0], slots[0]));
                continue;
            }
            ValueListOwner bucket;
            for (size_t i = 0; i < n; i++)
                bucket.push(aggregate_slot_to_value(state->slot_operations[i], slots[i]));
            values.push(bucket.take_array());
        }
    }
    // The total count and then the total follow the bucket values, whatever their place in the
    // definition.
    if (state->total_count >= 0)
        values.push(make_integer(state->total_count));
    if (state->total_column >= 0)
        values.push(aggregate_cell_to_value(state->total));
    // A single value stands in the triple without an Array around it. Its reference moves from one
    // list to the other, so the source is cleared and no new reference is taken. One bucket with
    // sum 4 and count 1 therefore gives [4, 1], not [[4, 1]].
    if (values.values.size() == 1) {
        triple.values.push_back(values.values[0]);
        values.values.clear();
    } else {
        triple.push(values.take_array());
    }
    state->results.push_back(add_ref(triple.take_array()));
}

// Resets what belongs to one segment. With an order list the buckets are kept and only their slots
// restart; with group columns alone the buckets are dropped and found anew.
void start_aggregate_segment(AggregateState* state)
{
    if (state->order_list) {
        init_aggregate_slots(state, 0);
    } else if (!state->group_columns.empty()) {
        state->slots.clear();
        state->tuples.clear();
        state->bucket_text.clear();
        state->bucket_count = 0;
    } else {
        init_aggregate_slots(state, 0);
    }
    state->total = integer_cell(0);
    if (state->total_count >= 0)
        state->total_count = 0;
}

// The index of the row's bucket, or -1 when it falls into none.
int32_t find_row_bucket(AggregateState* state)
{
    std::string tuple = "(";
    for (size_t i = 0; i < state->group_columns.size(); i++) {
        if (i > 0)
            tuple += ':';
        const AggregateCell& cell = state->row[static_cast<size_t>(state->group_columns[i])];
        if (cell.type != CELL_NULL)
            tuple += cell.text;
    }
    tuple += ')';
    for (size_t b = 0; b < state->tuples.size(); b++)
        if (state->tuples[b] == tuple)
            return static_cast<int32_t>(b);
    // With an order list the set of buckets is closed, and a row outside it gets no slot. Without
    // one, a new tuple opens a bucket, so buckets stand in order of first appearance.
    if (state->order_list)
        return -1;
    state->tuples.push_back(tuple);
    state->bucket_text += tuple;
    reserve_aggregate_cells(&state->slots, state->slot_operations.size());
    state->slots.resize(state->slots.size() + state->slot_operations.size());
    // bucket_count is still the index of the new bucket here, so only its own slots are set. It
    // must be raised afterwards, or the new cells would stay CELL_EMPTY.
    init_aggregate_slots(state, state->bucket_count);
    return state->bucket_count++;
}

// Applies one row to one slot. Count includes every row it is given, nulls too; value keeps the
// cell of the last row, even a null; the remaining operations skip nulls, so an average divides by
// the rows that had a number.
void add_row_to_slot(uint32_t operation, AggregateCell* slot, const AggregateCell& cell)
{
    if (operation == ID_COUNT) {
        slot->count++;
        return;
    }
    if (operation == ID_VALUE) {
        *slot = cell;
        return;
    }
    if (cell.type == CELL_NULL)
        return;
    if (operation == ID_SUM) {
        add_aggregate_cell(slot, cell);
        return;
    }
    if (operation == ID_AVERAGE) {
        slot->count++;
        add_aggregate_cell(slot, cell);
        return;
    }
    int32_t integer = 0;
    double number = 0;
    int kind = aggregate_cell_to_number(cell, &integer, &number);
    if (kind == CELL_TEXT) {
        if (operation == ID_MAX)
            raise_eval_error(ERR_AGGREGATE_TEXT_MAX);
        raise_eval_error(ERR_AGGREGATE_TEXT_VALUE);
    }
    // Both sides are compared as doubles, which hold every 32-bit integer exactly. An equal
    // candidate leaves the slot unchanged, and a winning one keeps its own type, so a maximum of 2
    // and 2.5 is Float 2.5.
    double candidate = kind == CELL_INTEGER ? static_cast<double>(integer) : number;
    double current = accumulator_number(*slot);
    if (operation == ID_MAX ? candidate > current : candidate < current) {
        slot->type = static_cast<uint16_t>(kind);
        slot->integer = integer;
        slot->number = number;
    }
}

// Compares the row only with the key just before it, so the query must order its rows by the key
// columns: keys A, B, A give three segments. The order is fixed: flush, reset, remember the new
// key, then add the row.
void accumulate_aggregate_row(AggregateState* state)
{
    bool same = !state->key.empty() && state->key[0].type != CELL_EMPTY;
    for (size_t i = 0; same && i < state->key_columns.size(); i++)
        same = same_cell(state->row[static_cast<size_t>(state->key_columns[i])], state->key[i]);
    if (!state->key_columns.empty() && !same) {
        flush_aggregate_segment(state);
        start_aggregate_segment(state);
        for (size_t i = 0; i < state->key_columns.size(); i++)
            state->key[i] = state->row[static_cast<size_t>(state->key_columns[i])];
    }
    // The totals are taken before the bucket is looked up, so rows that the order list leaves out
    // still count in them.
    if (state->total_column >= 0)
        add_aggregate_cell(&state->total, state->row[static_cast<size_t>(state->total_column)]);
    if (state->total_count >= 0)
        state->total_count++;
    int32_t bucket = 0;
    if (!state->group_columns.empty()) {
        bucket = find_row_bucket(state);
        if (bucket < 0)
            return;
    }
    static const AggregateCell NO_COLUMN;
    size_t n = state->slot_operations.size();
    for (size_t i = 0; i < n; i++) {
        int32_t column = state->slot_columns[i];
        AggregateCell& slot = state->slots[n * static_cast<size_t>(bucket) + i];
        add_row_to_slot(state->slot_operations[i], &slot,
                        column < 0 ? NO_COLUMN : state->row[static_cast<size_t>(column)]);
    }
}

// Loads the current row into the reused cells. Only the member named by type is current; the
// others may hold values of an earlier row.
void read_aggregate_row(sqlite3_stmt* statement, AggregateState* state)
{
    for (size_t j = 0; j < state->row.size(); j++) {
        AggregateCell& cell = state->row[j];
        int column = static_cast<int>(j);
        int32_t bytes = sqlite.column_bytes(statement, column);
        const char* text = reinterpret_cast<const char*>(sqlite.column_text(statement, column));
        // An empty text is treated like a null from here on.
        if (bytes <= 0 || text == nullptr) {
            cell.type = CELL_NULL;
            cell.text.clear();
            continue;
        }
        // The text is kept for numbers as well, because find_row_bucket builds its tuples from it.
        cell.text.assign(text, static_cast<size_t>(bytes));
        int type = sqlite.column_type(statement, column);
        if (type == 1) {
            long long n = std::strtoll(cell.text.c_str(), nullptr, 10);
            // An integer column beyond 32 bits is held at the nearest limit: 3000000000 becomes
            // 2147483647.
            cell.integer = static_cast<int32_t>(n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : n);
            cell.type = CELL_INTEGER;
        } else if (type == 2) {
            cell.number = std::strtod(cell.text.c_str(), nullptr);
            cell.type = CELL_FLOAT;
        } else {
            cell.type = CELL_TEXT;
        }
    }
}

void run_aggregate_query(ValueHandle connection, ValueHandle sql, AggregateState* state, const BindBuffer* binds)
{
    sqlite3* database = require_open_connection(connection);
    PreparedAggregate prepared;
    int length = static_cast<int>(load_u32(sql_record(sql) + SQL_TEXT_LENGTH));
    if (sqlite.prepare_v2(database, sql_text(sql), length + 1, &prepared.statement, nullptr) != 0) {
        prepared.statement = nullptr;
        raise_database_error(ERR_QUERY_PREPARE_FAILED, database);
    }
    bind_named_markers(database, prepared.statement, sql, binds);
    int32_t columns = sqlite.column_count(prepared.statement);
    auto check = [columns](const std::vector<int32_t>& list) {
        for (int32_t c : list)
            if (c >= columns)
                raise_column_index();
    };
    // The definition was parsed before the query was prepared, so this is the first point where
    // its columns can be compared with the real count. It must come before any row is read, as the
    // indexes are used unchecked afterwards.
    check(state->slot_columns);
    check(state->key_columns);
    check(state->group_columns);
    if (state->total_column >= columns)
        raise_column_index();
    state->row.resize(static_cast<size_t>(columns));
    state->key.resize(state->key_columns.size());
    // Without group columns there is one set of slots, and with an order list one set per listed
    // bucket. Otherwise the vector starts empty and find_row_bucket extends it.
    size_t slot_cells = 0;
    if (state->group_columns.empty())
        slot_cells = state->slot_operations.size();
    else if (state->order_list)
        slot_cells = state->slot_operations.size() * static_cast<size_t>(state->bucket_count);
    reserve_aggregate_cells(&state->slots, slot_cells);
    state->slots.resize(slot_cells);
    init_aggregate_slots(state, 0);
    state->total = integer_cell(0);
    while (sqlite.step(prepared.statement) == SQLITE_ROW_READY) {
        read_aggregate_row(prepared.statement, state);
        accumulate_aggregate_row(state);
    }
    // No key change follows the last segment, so it is flushed here. Without key columns this is
    // the only flush, and it yields one triple even when the query returns no rows.
    flush_aggregate_segment(state);
    // The loop ends on any step result other than a row. If that was an error, SQLite returns its
    // code again from the reset, and it is raised here.
    if (sqlite.reset(prepared.statement) != 0)
        raise_database_error(ERR_QUERY_RESET_FAILED, database);
    int result = sqlite.finalize(prepared.statement);
    prepared.statement = nullptr;
    if (result != 0)
        raise_database_error(ERR_QUERY_FINALIZE_FAILED, database);
}

// Reads the order list: one bucket tuple per element.
void parse_group_order(ValueHandle list, AggregateState* state)
{
    const uint8_t* cell = cell_ptr(list);
    int32_t n = array_count(cell);
    const uint8_t* items = storage_ptr(array_items(cell));
    for (int32_t i = 0; i < n; i++) {
        ValueHandle element = load_u32(items + 4 * i);
        std::string tuple = "(";
        if (value_type(element) == TYPE_ARRAY) {
            const uint8_t* inner = cell_ptr(element);
            int32_t m = array_count(inner);
            const uint8_t* values = storage_ptr(array_items(inner));
            for (int32_t k = 0; k < m; k++)
                append_group_order_text(load_u32(values + 4 * k), &tuple, k == 0 ? "" : ":");
        } else {
            append_group_order_text(element, &tuple, "");
        }
        tuple += ')';
        state->bucket_text += tuple;
        state->tuples.push_back(tuple);
    }
    state->bucket_count = n;
    state->order_list = true;
}

}  // namespace

// Takes operands 0 and 1 as connection and statement, 2 as definition and 3 as optional order
// list. For key 1, group 2, sum 3 and the rows (A, x, 5), (A, y, 7), (A, x, 1), (B, y, 4) the
// result is ["A", "(x)(y)", [6, 7]] and ["B", "(y)", 4]. With the order list ["x", "y"] the second
// becomes ["B", "(x)(y)", [0, 4]].
ValueHandle aggregate_query(uint8_t* op)
{
    ValueHandle connection;
    SqlObjectGuard sql(check_and_compile_statement(op, &connection, SQL_MODE_QUERY, nullptr));
    if (sql_numbered_count(sql.sql) > 0)
        raise_eval_error(ERR_AGGREGATE_BAD_BIND);
    BindBuffer binds;
    // The named binds are rendered before the definition and the order list are evaluated, and are
    // bound only once the statement is prepared.
    render_named_binds(sql.sql, &binds);
    AggregateState state;
    ValueHold definition(evaluate(operation_operand(op, 2)));  // held while the order list runs
    if (value_type(definition.value) != TYPE_OBJECT)
        raise_eval_error(ERR_AGGREGATE_SPEC_NOT_HASH);
    parse_aggregate_definition(definition.value, &state);
    OperandGuard order(VALUE_UNDEFINED);
    if (operation_count(op) > 3) {
        order.replace(evaluate(operation_operand(op, 3)));
        if (value_type(order.value) != TYPE_ARRAY)
            raise_eval_error(ERR_AGGREGATE_ORDER_NOT_ARRAY);
        if (state.group_columns.empty())
            raise_eval_error(ERR_AGGREGATE_NO_GROUP_COLUMN);
        parse_group_order(order.value, &state);
    }
    run_aggregate_query(connection, sql.sql, &state, &binds);
    ValueHandle result = make_empty_array(static_cast<int32_t>(state.results.size()));
    for (ValueHandle triple : state.results)
        append_element(result, triple);
    // The triples now belong to the result, so the list is emptied before the destructor of state
    // would release them.
    state.results.clear();
    return result;
}
