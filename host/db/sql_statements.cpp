// Compiling the SQL text of a database statement: the first-word check, the bind markers
// (:n, :name, :{expressions}) replaced by the connection's placeholders, folded white space;
// then the bind texts of the markers' values and their binding to the prepared statement.
#include "host/db/sql_statements.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/values/cell_layouts.h"
#include "engine/values/character_classes.h"
#include "engine/compile/compile_state_scope.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/name_table.h"
#include "engine/run/operand_guard.h"
#include "engine/compile/precedence.h"
#include "engine/values/opcodes.h"
#include "engine/values/snippet.h"
#include "engine/compile/source_scanner.h"
#include "engine/compile/tokenizer.h"
#include "engine/values/value_hold.h"
#include "host/db/connections.h"
#include "host/db/sqlite_binding.h"

namespace {

// Turns the SQL text of one statement into an SQL_Object and later fills its parameters.
// check_and_compile_statement evaluates the operands and hands the text to compile_sql_statement,
// which writes the rewritten SQL and the marker tables into one storage record. The render
// functions turn marker values into text inside a BindBuffer, and the bind functions pass those
// texts to SQLite by slot. Names and groups take their values from the running program, numbered
// markers from a row of an array. Rendering must come before binding, and the buffer must stay
// unchanged while SQLite uses its texts.
constexpr int32_t WORD_LIMIT = 200;
constexpr int32_t WORD_READ_LIMIT = 204;
constexpr int MARKER_LIMIT = 255;
constexpr int GROUP_VALUE_LIMIT = 256;

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The length of the identifier at p (letters and '_', digits after the first byte);
// raises 1005 beyond 200 characters.
int32_t read_word_length(const char* p)
{
    int32_t n = 0;
    while (n < WORD_READ_LIMIT && (is_letter(p[n]) || (n > 0 && is_ascii_digit(p[n]))))
        n++;
    if (n > WORD_LIMIT)
        raise_parse_error(ERR_BAD_NAME_LENGTH);
    return n;
}

[[noreturn]] void raise_bad_sql(const char* why)
{
    raise_eval_error(ERR_BAD_SQL_TEXT, why);
}

// The group Operation of the expression list between '{' (at open) and its '}'; *end
// receives the position after the '}'.
ValueHandle compile_marker_group(char* open, char** end)
{
    char* close = find_closing_bracket(open + 1, '}', '{');
    if (close == nullptr) {
        std::string after(make_snippet(open + 1, 120));
        raise_parse_error(ERR_UNCLOSED_BRACKET, "}", "{", after.c_str());
    }
    // The copy leaves out both braces and ends in a zero byte, so the parser stops at the end of
    // the group: "{a,b}" is parsed as "a,b".
    std::string inner(open + 1, static_cast<size_t>(close - open - 1));
    ValueHandle values[GROUP_VALUE_LIMIT];
    int32_t count = 0;
    const char* saved_start = line_start;
    line_start = inner.data();
    // The destructor puts line_start back on the error path too. It runs before inner is
    // destroyed, so the global does not keep pointing into the freed copy.
    struct StartRestore {
        const char* start;
        ~StartRestore() { line_start = start; }
    } restore{saved_start};
    char* rest = parse_expression_list(inner.data(), values, GROUP_VALUE_LIMIT, &count, true);
    while (is_blank(*rest))
        rest++;
    if (*rest != 0) {
        // The parsed values sit in a plain array that releases nothing by itself, so they are
        // given back by hand before the error leaves the function.
        for (int32_t i = 0; i < count; i++)
            release_value(values[i]);
        std::string left(make_snippet(rest, 20));
        std::string after(make_snippet(open + 1, 120));
        raise_parse_error(ERR_TEXT_AFTER_BRACKET, left.c_str(), "{", after.c_str());
    }
    *end = close + 1;
    return make_operation(OP_SEQUENCE, count, values, running_position);
}

// Grows both vectors together and does not shrink them, so entries of an earlier, larger run can
// remain beyond the slots in use.
void ensure_slots(BindBuffer* buffer, int32_t slots)
{
    if (static_cast<int32_t>(buffer->offsets.size()) < slots) {
        buffer->offsets.resize(static_cast<size_t>(slots));
        buffer->lengths.resize(static_cast<size_t>(slots));
    }
}

// Places are kept as offsets because a resize may move the text. Each entry takes length + 4
// bytes, including its zero byte: in an empty buffer a 5-byte text grows it to 4105 bytes and the
// next text starts at 9. The stored length leaves out the terminator.
void store_bind_text(BindBuffer* buffer, int32_t slot, const char* text, int32_t length)
{
    if (static_cast<size_t>(buffer->used + length + 4) >= buffer->text.size())
        buffer->text.resize(buffer->text.size() + static_cast<size_t>(length) + 4100);
    std::memcpy(buffer->text.data() + buffer->used, text, static_cast<size_t>(length));
    buffer->text[static_cast<size_t>(buffer->used + length)] = 0;
    ensure_slots(buffer, slot + 1);
    buffer->offsets[static_cast<size_t>(slot)] = buffer->used;
    buffer->lengths[static_cast<size_t>(slot)] = length;
    buffer->used += length + 4;
}

// Indexed directly by the handle in render_bind_value, so the order must follow the values of the
// constants up to VALUE_NAN.
const char* const CONSTANT_TEXTS[] = {"undefined", "true", "false", "null", "NaN"};

}  // namespace

// Returns the new write position so that calls can be chained, one for each stretch between
// markers. A run of blanks becomes one space, as "a \n b" becomes "a b". Copying stops at a zero
// byte or when one byte of capacity is left.
size_t append_folded_sql_text(char* destination, size_t capacity, const char* source, size_t count, size_t position)
{
    for (size_t i = 0; i < count && source[i] != 0 && position + 1 < capacity; i++) {
        if (is_blank(source[i])) {
            while (i + 1 < count && is_blank(source[i + 1]))
                i++;
            destination[position++] = ' ';
        } else {
            destination[position++] = source[i];
        }
    }
    return position;
}

ValueHandle compile_sql_statement(const char* text, int32_t length, int mode, ValueHandle connection)
{
    // A private copy, cut at the first zero byte. The pointers start, p, q, m and resume all point
    // into it, so it must not be changed during the scan.
    std::string source(text, strnlen(text, static_cast<size_t>(length)));
    // Parse errors of the text name the running module and line; :{...} compiles as run-time
    // code, with no debugger stop points.
    CompileStateScope scope;  // the expressions of :{...} borrow the compile state
    loading_module = running_module;
    parse_line = static_cast<uint16_t>(running_position & 0xFFFF);
    compile_mark = 0x80;
    char* start = source.data();
    char* p = start;
    while (is_blank(*p)) {
        if (*p == '\n')
            parse_line++;
        p++;
    }
    int32_t word = read_word_length(p);
    bool query = word <= 6;
    for (int32_t i = 0; i < word && query; i++) {
        char c = p[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        query = c == "select"[i];
    }
    // The test works in both directions: a select is refused in statement mode and other
    // statements in query mode. A text opening with "WITH" fails at its first letter and so counts
    // as a statement.
    if (query != (mode == SQL_MODE_QUERY))
        raise_bad_sql("関数/select");

    // Markers are counted first because the record is allocated once, with a 4-byte handle slot
    // for each behind the text area. The limit of 255 lets counts and indexes fit in single bytes.
    // A double colon is not a marker and is stepped over.
    int markers = 0;
    for (char* q = find_unquoted_char(p, ':'); q != nullptr; q = find_unquoted_char(q + 1, ':')) {
        if (q[1] == ':') {
            q++;
            continue;
        }
        if (++markers > MARKER_LIMIT)
            raise_bad_sql("バインド数不正。256以上");
    }

    // The spare room covers placeholders longer than their markers. ":a" has two characters and
    // can become a placeholder with three digits, so 255 markers add at most 510 bytes. The area
    // is rounded down to a multiple of 4 to keep the handle slots behind it aligned within the
    // record.
    int32_t area = (static_cast<int32_t>(source.size()) + 520) & ~3;
    uint8_t* record;
    StorageHandle storage = alloc_storage(SQL_TEXT + area + 4 * markers, &record);
    // The counts must be zero before the guard exists, since free_sql_object reads them to decide
    // which groups to release.
    std::memset(record, 0, static_cast<size_t>(SQL_TEXT));
    record[0] = TYPE_SQL;
    store_i32(record + SQL_AREA_SIZE, area);
    ValueHandle sql = make_handle(TYPE_SQL, storage);
    SqlObjectGuard guard(sql);  // frees what was made so far when a marker is refused

    const uint8_t* connection_record = value_address(connection);
    char placeholder = static_cast<char>(connection_record[CONNECTION_PLACEHOLDER]);
    bool numbered = connection_record[CONNECTION_NUMBERED] != 0;
    char* out = reinterpret_cast<char*>(record + SQL_TEXT);
    size_t position = 0;
    // Copying starts at the beginning of the text, not at p, so leading blanks are kept as one
    // space.
    const char* resume = start;
    // n counts all markers, named and rows count within their class. For ":2, :name, :1" the kinds
    // are A, N, A, the class indexes 0, 0, 1 and the numbers 2, 1.
    int n = 0, named = 0, rows = 0;
    for (char* q = find_unquoted_char(p, ':'); q != nullptr; q = find_unquoted_char(resume, ':')) {
        if (q[1] == ':') {
            position = append_folded_sql_text(out, static_cast<size_t>(area), resume, static_cast<size_t>(q + 2 - resume),
                                              position);
            resume = q + 2;
            continue;
        }
        position = append_folded_sql_text(out, static_cast<size_t>(area), resume, static_cast<size_t>(q - resume), position);
        char* m = q + 1;
        if (is_ascii_digit(*m)) {
            int32_t number = 0;
            while (is_ascii_digit(*m)) {
                // The value stops growing at 1000 or more, so a long run of digits cannot
                // overflow: "12345" stays at 1234 and is refused below, while m still passes all
                // the digits.
                if (number < 1000)
                    number = number * 10 + (*m - '0');
                m++;
            }
            if (number < 1 || number > MARKER_LIMIT)
                raise_bad_sql("バインド番号不正。1～256でない");
            record[SQL_MARKER_KINDS + n] = 'A';
            record[SQL_CLASS_INDEXES + n] = static_cast<uint8_t>(rows);
            record[SQL_NUMBERS + rows] = static_cast<uint8_t>(number);
            rows++;
            record[SQL_NUMBERED_COUNT] = static_cast<uint8_t>(rows);
        } else if (is_letter(*m) || *m == '{') {
            uint8_t kind;
            ValueHandle named_handle;
            if (*m == '{') {
                named_handle = compile_marker_group(m, &m);
                kind = 'E';
            } else {
                int32_t k = read_word_length(m);
                named_handle = intern_name(m, k, name_hash24(m, k));
                m += k;
                kind = 'N';
            }
            // The handle and its kind are stored before the count is raised, so an error at a
            // later marker makes the guard release exactly the groups already recorded.
            store_u32(record + SQL_TEXT + area + 4 * named, named_handle);
            record[SQL_MARKER_KINDS + n] = kind;
            record[SQL_NAMED_KINDS + named] = kind;
            record[SQL_CLASS_INDEXES + n] = static_cast<uint8_t>(named);
            named++;
            record[SQL_NAMED_COUNT] = static_cast<uint8_t>(named);
        } else {
            raise_bad_sql("バインドの記述不正");
        }
        n++;
        record[SQL_MARKER_COUNT] = static_cast<uint8_t>(n);
        out[position++] = placeholder;
        // The number is the marker's place in the text, not the one written there: a leading ":7"
        // gets 1. Three digits and the zero byte fit in the 5 bytes, and the next output
        // overwrites that zero.
        if (numbered)
            position += static_cast<size_t>(std::snprintf(out + position, 5, "%d", n));
        resume = m;
    }
    position = append_folded_sql_text(out, static_cast<size_t>(area), resume, std::strlen(resume), position);
    out[position] = 0;
    out[position + 1] = 0;
    store_u32(record + SQL_TEXT_LENGTH, static_cast<uint32_t>(position));
    // Ownership passes to the caller. The guard's destructor then calls free_sql_object with 0,
    // which does nothing.
    guard.sql = 0;
    return sql;
}

void free_sql_object(ValueHandle sql)
{
    if (sql == 0)
        return;
    uint8_t* record = sql_record(sql);
    // Only the operations compiled from groups are released. The 'N' slots hold interned names,
    // which this object does not give back.
    for (int i = 0; i < record[SQL_NAMED_COUNT]; i++)
        if (record[SQL_NAMED_KINDS + i] == 'E')
            release_value(load_u32(record + SQL_TEXT + load_i32(record + SQL_AREA_SIZE) + 4 * i));
    free_storage(sql & 0xFFFFFF);
}

ValueHandle check_and_compile_statement(uint8_t* op, ValueHandle* connection, int mode, ValueHandle* front_name)
{
    int next = 0;
    ValueHandle database = evaluate(operation_operand(op, next++));
    // The connection is checked before the other operands are evaluated, so their code does not
    // run when it is refused.
    require_open_connection(database);
    *connection = database;
    ValueHold name(VALUE_UNDEFINED);
    if (front_name != nullptr) {
        name.replace(evaluate(operation_operand(op, next++)));
        if (value_type(name.value) != TYPE_STRING)
            raise_eval_error(ERR_BAD_SQL_VARIABLE_NAME);
    }
    OperandGuard text(evaluate(operation_operand(op, next)));
    if (value_type(text.value) != TYPE_STRING)
        raise_eval_error(ERR_BAD_SQL);
    ValueHandle sql = compile_sql_statement(string_text(text.value), string_length(text.value), mode, database);
    // The name is handed over only after compiling succeeded. Until then an error leaves it with
    // the hold.
    if (front_name != nullptr)
        *front_name = name.take();
    return sql;
}

int32_t render_bind_value(ValueHandle value, BindBuffer* buffer, int32_t slot)
{
    // Large enough for the longest double in this format: 309 digits, a sign, the point and 10
    // decimals.
    char number[400];
    const char* text;
    int32_t length;
    switch (value_type(value)) {
    case TYPE_INTEGER:
        length = std::snprintf(number, sizeof number, "%d", integer_value(value));
        text = number;
        break;
    case TYPE_DOUBLE: {
        length = std::snprintf(number, sizeof number, "%.10f", double_value(value));
        // Trailing zeros go, but one decimal stays: 2.5 is printed as "2.5000000000" and becomes
        // "2.5", while 3 becomes "3.0". Infinity has no point and is left alone. Only length
        // shrinks, as store_bind_text copies by length and adds its own zero byte.
        const char* point = std::strchr(number, '.');
        if (point != nullptr)
            while (length > point - number + 2 && number[length - 1] == '0')
                length--;
        text = number;
        break;
    }
    case TYPE_STRING:
        text = string_text(value);
        length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(string_length(value))));
        break;
    case TYPE_NAME:
        // The constants are bound as words, so null arrives as the four-letter text "null" and not
        // as an SQL NULL.
        if (value <= VALUE_NAN) {
            text = CONSTANT_TEXTS[value];
        } else {
            text = name_text(value & 0xFFFFFF);
        }
        length = static_cast<int32_t>(std::strlen(text));
        break;
    default:
        raise_eval_error(ERR_BAD_BIND_TYPE);
    }
    store_bind_text(buffer, slot, text, length);
    return length;
}

void render_named_binds(ValueHandle sql, BindBuffer* buffer)
{
    // Starts the buffer over and fills slots from 0, as render_batch_binds does too, so named and
    // row texts that must exist together need separate buffers.
    buffer->used = 0;
    int named = sql_named_count(sql);
    ensure_slots(buffer, named);
    for (int i = 0; i < named; i++) {
        uint8_t* record = sql_record(sql);  // evaluation may move storage: read it afresh
        ValueHandle word = load_u32(record + SQL_TEXT + load_i32(record + SQL_AREA_SIZE) + 4 * i);
        if (record[SQL_NAMED_KINDS + i] == 'N') {
            render_bind_value(lookup_variable(word), buffer, i);
        } else {
            // An evaluated group gives a temporary, which the guard holds until its text has been
            // copied into the buffer.
            OperandGuard value(evaluate(word));
            render_bind_value(value.value, buffer, i);
        }
    }
}

// Row r fills the slots from r * rows on: with 2 numbered markers, row 3 uses slots 6 and 7. The
// buffer is not restarted here, so the rows of a batch follow each other. Marker numbers are at
// least 1 from compiling, so only the upper bound is checked.
void render_row_binds(ValueHandle sql, const ValueHandle* values, int32_t count, BindBuffer* buffer, int32_t row)
{
    int rows = sql_numbered_count(sql);
    for (int i = 0; i < rows; i++) {
        int k = sql_record(sql)[SQL_NUMBERS + i];
        if (k > count)
            raise_eval_error(ERR_BAD_BIND_NUMBER);
        render_bind_value(values[k - 1], buffer, row * rows + i);
    }
}

// Returns the number of rows rendered: 0 for an empty array, 1 for a flat array taken as a single
// row, and the element count for an array of arrays. The first element decides between the two
// forms. If it is an array and a later one is not, the result is -1.
int32_t render_batch_binds(BindBuffer* buffer, ValueHandle rows, ValueHandle sql)
{
    const uint8_t* cell = cell_ptr(rows);
    int32_t m = array_count(cell);
    ensure_slots(buffer, m * sql_numbered_count(sql) + 1);
    buffer->used = 0;
    if (m == 0)
        return 0;
    auto element = [rows](int32_t i) {
        return load_u32(storage_ptr(array_items(rows)) + 4 * i);
    };
    if (value_type(element(0)) != TYPE_ARRAY) {
        std::vector<ValueHandle> values(static_cast<size_t>(m));
        for (int32_t i = 0; i < m; i++)
            values[static_cast<size_t>(i)] = element(i);
        render_row_binds(sql, values.data(), m, buffer, 0);
        return 1;
    }
    // All rows are checked before the first is rendered, so a mixed array leaves no partial batch
    // behind.
    for (int32_t r = 0; r < m; r++)
        if (value_type(element(r)) != TYPE_ARRAY)
            return -1;
    for (int32_t r = 0; r < m; r++) {
        ValueHandle row = element(r);
        int32_t n = array_count(row);
        std::vector<ValueHandle> values(static_cast<size_t>(n) + 1);
        for (int32_t i = 0; i < n; i++)
            values[static_cast<size_t>(i)] = load_u32(storage_ptr(array_items(row)) + 4 * i);
        // An empty row has a count of 0, so any numbered marker in the statement raises an error
        // for it.
        render_row_binds(sql, values.data(), n, buffer, r);
    }
    return m;
}

// slot selects the text in the buffer, position the marker in the statement. SQLite counts
// parameters from 1, hence the + 1.
void bind_marker(sqlite3* database, sqlite3_stmt* statement, const BindBuffer* buffer, int32_t slot, int position)
{
    int32_t length = buffer->lengths[static_cast<size_t>(slot)];
    // Length 0 stands for NULL, so an empty string is also bound as NULL.
    if (length == 0) {
        if (sqlite.bind_null(statement, position + 1) != 0)
            raise_eval_error(ERR_SQLITE_BIND_NULL_FAILED, sqlite.errcode(database), sqlite.errmsg(database));
        return;
    }
    const char* text = buffer->text.data() + buffer->offsets[static_cast<size_t>(slot)];
    // The null destructor tells SQLite that the text is static and need not be copied. The buffer
    // must therefore not be refilled, resized or destroyed while the statement may still read it.
    if (sqlite.bind_text(statement, position + 1, text, length, nullptr) != 0)
        raise_eval_error(ERR_SQLITE_BIND_TEXT_FAILED, sqlite.errcode(database), sqlite.errmsg(database));
}

void bind_named_markers(sqlite3* database, sqlite3_stmt* statement, ValueHandle sql, const BindBuffer* buffer)
{
    for (int i = 0; i < sql_marker_count(sql); i++) {
        const uint8_t* record = sql_record(sql);
        if (record[SQL_MARKER_KINDS + i] != 'A')
            bind_marker(database, statement, buffer, record[SQL_CLASS_INDEXES + i], i);
    }
}

// SQLite keeps bindings across a reset, so a batch can rebind the numbered markers for each row
// and leave the named ones in place.
void bind_row_markers(sqlite3* database, sqlite3_stmt* statement, ValueHandle sql, const BindBuffer* buffer,
                      int32_t row)
{
    int rows = sql_numbered_count(sql);
    for (int i = 0; i < sql_marker_count(sql); i++) {
        const uint8_t* record = sql_record(sql);
        if (record[SQL_MARKER_KINDS + i] == 'A')
            bind_marker(database, statement, buffer, row * rows + record[SQL_CLASS_INDEXES + i], i);
    }
}
