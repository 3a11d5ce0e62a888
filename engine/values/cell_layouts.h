// The byte layout of every value kind: the fields of the 16-byte cells and of the error
// and RegExp records, each offset named once in the table below and read and written only
// through the accessors after it. Compiled module images carry cells byte for byte, so this
// table is their format too. Byte 0 (count << 4 | type) belongs to value_cells.h.
#pragma once
#include <cstdint>

#include "engine/values/raw_memory.h"
#include "engine/values/storage_areas.h"
#include "engine/values/value_cells.h"

// Integer (type 2).
constexpr int INTEGER_VALUE_AT = 4;             // 32-bit signed value
// Double (type 8).
constexpr int DOUBLE_VALUE_AT = 8;              // IEEE 754 double, bytes 8-15
// Date (type 5): the local calendar fields of the seconds field.
constexpr int DATE_MONTH_AT = 1;                // 0-11
constexpr int DATE_HOUR_AT = 2;                 // 0-23
constexpr int DATE_DAY_AND_WEEKDAY_AT = 3;      // bits 0-4 day 1-31, bits 5-7 weekday 0-6
constexpr int DATE_MINUTE_AT = 4;
constexpr int DATE_SECOND_AT = 5;
constexpr int DATE_YEAR_AT = 6;                 // 16-bit full year
constexpr int DATE_MILLISECONDS_AT = 8;         // 32-bit, the low 10 bits hold 0-999
constexpr int DATE_SECONDS_AT = 12;             // 32-bit unsigned seconds since 1970 UTC
// String (type 9).
constexpr int STRING_TEXT_FACTS_AT = 1;        // run-time only: what the run learnt of the text
constexpr int STRING_FLAGS_AT = 2;              // 16-bit; STRING_TEMPLATE_FLAG
constexpr int STRING_STORAGE_AT = 4;            // StorageHandle of the UTF-8 text, zero byte after it
constexpr int STRING_CAPACITY_AT = 8;           // 32-bit signed bytes the text may use
constexpr int STRING_LENGTH_AT = 12;            // 32-bit signed length in bytes
// Array (type 10).
constexpr int ARRAY_ITEMS_AT = 4;               // StorageHandle of the 32-bit element handles
constexpr int ARRAY_COUNT_AT = 8;               // 32-bit signed element count
constexpr int ARRAY_CAPACITY_AT = 12;           // 32-bit signed capacity in elements
// Keyed Array (type 11): the Array layout over MemberPairs.
constexpr int KEYED_PAIRS_AT = ARRAY_ITEMS_AT;  // StorageHandle of the MemberPairs
constexpr int KEYED_COUNT_AT = ARRAY_COUNT_AT;  // 32-bit signed pair count
constexpr int KEYED_CAPACITY_AT = ARRAY_CAPACITY_AT;  // 32-bit signed capacity in pairs
// Object (type 12, the HASH kind).
constexpr int OBJECT_COUNT_AT = 4;              // 16-bit unsigned pair count
constexpr int OBJECT_CAPACITY_AT = 6;           // 16-bit unsigned capacity in pairs
constexpr int OBJECT_PAIRS_AT = 8;              // StorageHandle of the MemberPairs
constexpr int OBJECT_CLASS_NAME_AT = 12;        // name id of the constructor, 0 for a plain object
// MemberPair (8 bytes in the storage of keyed Arrays and Objects).
constexpr int MEMBER_PAIR_BYTES = 8;
constexpr int PAIR_KEY_AT = 0;                  // a name id or an index key
constexpr int PAIR_VALUE_AT = 4;                // the value handle, one reference held
// Operation (type 13).
constexpr int OPERATION_MODULE_AT = 1;          // bits 0-6 module, bit 7 set = no debugger stop
constexpr int OPERATION_COUNT_AT = 2;           // operand count; OPERATION_LONG_BLOCK for 255 or more
constexpr int OPERATION_OPCODE_AT = 3;
constexpr int OPERATION_FIRST_AT = 4;           // first operand
constexpr int OPERATION_OPERAND_LIST_AT = 4;    // or the StorageHandle of the operands, more than 2
constexpr int OPERATION_SECOND_AT = 8;          // second operand, or 0
constexpr int OPERATION_POSITION_AT = 12;       // PositionWord: bits 0-15 line, 16-30 column
constexpr int OPERATION_STATEMENT_COUNT_AT = 12;  // a long block's statement count instead
// Function (type 14).
constexpr int FUNCTION_MODULE_AT = 1;
constexpr int FUNCTION_PARAMETER_COUNT_AT = 2;
constexpr int FUNCTION_LOCAL_COUNT_AT = 3;      // hoisted locals
constexpr int FUNCTION_BODY_AT = 4;             // a block Operation
constexpr int FUNCTION_NAMES_AT = 8;            // StorageHandle: parameters, then local name ids; 0 when none
constexpr int FUNCTION_FIRST_LINE_AT = 12;      // 16-bit
constexpr int FUNCTION_LAST_LINE_AT = 14;       // 16-bit
// ErrorRecord (type 6, a storage record).
constexpr int ERROR_ORIGIN_AT = 1;              // 0 number code, 1 string code, 9 none
constexpr int ERROR_MESSAGE_LENGTH_AT = 2;      // 16-bit
constexpr int ERROR_CODE_LENGTH_AT = 4;         // 16-bit L
constexpr int ERROR_CODE_TEXT_AT = 6;           // code text, zero byte, spare byte, message text
// RegexpObject (type 7, a storage record).
constexpr int REGEXP_OPTIONS_AT = 1;            // RegexpOptions bits
constexpr int REGEXP_NODE_COUNT_AT = 2;         // 16-bit; the branch count of a branch list
constexpr int REGEXP_ITEMS_AT = 4;              // StorageHandle of the nodes, or of the branch handles
constexpr int REGEXP_LAST_INDEX_AT = 8;         // 32-bit signed lastIndex
constexpr int REGEXP_POOL_LENGTH_AT = 12;       // 16-bit unit count of the pool
constexpr int REGEXP_POOL_AT = 14;              // 16-bit units, each run followed by a 0 unit

constexpr uint8_t OPERATION_LONG_BLOCK = 255;   // operand count byte of a block of 255 or more

// Each field has a getter and a setter, taking the cell's address or its handle.
inline int32_t integer_value(const uint8_t* cell) { return load_i32(cell + INTEGER_VALUE_AT); }
inline int32_t integer_value(ValueHandle h) { return integer_value(cell_ptr(h)); }
inline void set_integer_value(uint8_t* cell, int32_t v) { store_i32(cell + INTEGER_VALUE_AT, v); }
inline void set_integer_value(ValueHandle h, int32_t v) { set_integer_value(cell_ptr(h), v); }

inline double double_value(const uint8_t* cell) { return load_f64(cell + DOUBLE_VALUE_AT); }
inline double double_value(ValueHandle h) { return double_value(cell_ptr(h)); }
inline void set_double_value(uint8_t* cell, double v) { store_f64(cell + DOUBLE_VALUE_AT, v); }
inline void set_double_value(ValueHandle h, double v) { set_double_value(cell_ptr(h), v); }

inline uint8_t date_month(const uint8_t* cell) { return cell[DATE_MONTH_AT]; }
inline uint8_t date_month(ValueHandle h) { return date_month(cell_ptr(h)); }
inline void set_date_month(uint8_t* cell, uint8_t v) { cell[DATE_MONTH_AT] = v; }
inline void set_date_month(ValueHandle h, uint8_t v) { set_date_month(cell_ptr(h), v); }
inline uint8_t date_hour(const uint8_t* cell) { return cell[DATE_HOUR_AT]; }
inline uint8_t date_hour(ValueHandle h) { return date_hour(cell_ptr(h)); }
inline void set_date_hour(uint8_t* cell, uint8_t v) { cell[DATE_HOUR_AT] = v; }
inline void set_date_hour(ValueHandle h, uint8_t v) { set_date_hour(cell_ptr(h), v); }
inline uint8_t date_day_and_weekday(const uint8_t* cell) { return cell[DATE_DAY_AND_WEEKDAY_AT]; }
inline uint8_t date_day_and_weekday(ValueHandle h) { return date_day_and_weekday(cell_ptr(h)); }
inline void set_date_day_and_weekday(uint8_t* cell, uint8_t v) { cell[DATE_DAY_AND_WEEKDAY_AT] = v; }
inline void set_date_day_and_weekday(ValueHandle h, uint8_t v) { set_date_day_and_weekday(cell_ptr(h), v); }
inline uint8_t date_minute(const uint8_t* cell) { return cell[DATE_MINUTE_AT]; }
inline uint8_t date_minute(ValueHandle h) { return date_minute(cell_ptr(h)); }
inline void set_date_minute(uint8_t* cell, uint8_t v) { cell[DATE_MINUTE_AT] = v; }
inline void set_date_minute(ValueHandle h, uint8_t v) { set_date_minute(cell_ptr(h), v); }
inline uint8_t date_second(const uint8_t* cell) { return cell[DATE_SECOND_AT]; }
inline uint8_t date_second(ValueHandle h) { return date_second(cell_ptr(h)); }
inline void set_date_second(uint8_t* cell, uint8_t v) { cell[DATE_SECOND_AT] = v; }
inline void set_date_second(ValueHandle h, uint8_t v) { set_date_second(cell_ptr(h), v); }
inline uint16_t date_year(const uint8_t* cell) { return load_u16(cell + DATE_YEAR_AT); }
inline uint16_t date_year(ValueHandle h) { return date_year(cell_ptr(h)); }
inline void set_date_year(uint8_t* cell, uint16_t v) { store_u16(cell + DATE_YEAR_AT, v); }
inline void set_date_year(ValueHandle h, uint16_t v) { set_date_year(cell_ptr(h), v); }
inline uint32_t date_milliseconds(const uint8_t* cell) { return load_u32(cell + DATE_MILLISECONDS_AT); }
inline uint32_t date_milliseconds(ValueHandle h) { return date_milliseconds(cell_ptr(h)); }
inline void set_date_milliseconds(uint8_t* cell, uint32_t v) { store_u32(cell + DATE_MILLISECONDS_AT, v); }
inline void set_date_milliseconds(ValueHandle h, uint32_t v) { set_date_milliseconds(cell_ptr(h), v); }
inline uint32_t date_seconds(const uint8_t* cell) { return load_u32(cell + DATE_SECONDS_AT); }
inline uint32_t date_seconds(ValueHandle h) { return date_seconds(cell_ptr(h)); }
inline void set_date_seconds(uint8_t* cell, uint32_t v) { store_u32(cell + DATE_SECONDS_AT, v); }
inline void set_date_seconds(ValueHandle h, uint32_t v) { set_date_seconds(cell_ptr(h), v); }

inline uint8_t string_text_facts(const uint8_t* cell) { return cell[STRING_TEXT_FACTS_AT]; }
inline void set_string_text_facts(uint8_t* cell, uint8_t v) { cell[STRING_TEXT_FACTS_AT] = v; }
// Code that changes a text in place forgets what was learnt of it.
inline void forget_string_text_facts(ValueHandle h) { set_string_text_facts(cell_ptr(h), 0); }
inline uint16_t string_flags(const uint8_t* cell) { return load_u16(cell + STRING_FLAGS_AT); }
inline uint16_t string_flags(ValueHandle h) { return string_flags(cell_ptr(h)); }
inline void set_string_flags(uint8_t* cell, uint16_t v) { store_u16(cell + STRING_FLAGS_AT, v); }
inline void set_string_flags(ValueHandle h, uint16_t v) { set_string_flags(cell_ptr(h), v); }
inline StorageHandle string_storage(const uint8_t* cell) { return load_u32(cell + STRING_STORAGE_AT); }
inline StorageHandle string_storage(ValueHandle h) { return string_storage(cell_ptr(h)); }
inline void set_string_storage(uint8_t* cell, StorageHandle v) { store_u32(cell + STRING_STORAGE_AT, v); }
inline void set_string_storage(ValueHandle h, StorageHandle v) { set_string_storage(cell_ptr(h), v); }
inline int32_t string_capacity(const uint8_t* cell) { return load_i32(cell + STRING_CAPACITY_AT); }
inline int32_t string_capacity(ValueHandle h) { return string_capacity(cell_ptr(h)); }
inline void set_string_capacity(uint8_t* cell, int32_t v) { store_i32(cell + STRING_CAPACITY_AT, v); }
inline void set_string_capacity(ValueHandle h, int32_t v) { set_string_capacity(cell_ptr(h), v); }
inline int32_t string_length(const uint8_t* cell) { return load_i32(cell + STRING_LENGTH_AT); }
inline int32_t string_length(ValueHandle h) { return string_length(cell_ptr(h)); }
inline void set_string_length(uint8_t* cell, int32_t v) { store_i32(cell + STRING_LENGTH_AT, v); }
inline void set_string_length(ValueHandle h, int32_t v) { set_string_length(cell_ptr(h), v); }

inline StorageHandle array_items(const uint8_t* cell) { return load_u32(cell + ARRAY_ITEMS_AT); }
inline StorageHandle array_items(ValueHandle h) { return array_items(cell_ptr(h)); }
inline void set_array_items(uint8_t* cell, StorageHandle v) { store_u32(cell + ARRAY_ITEMS_AT, v); }
inline void set_array_items(ValueHandle h, StorageHandle v) { set_array_items(cell_ptr(h), v); }
inline int32_t array_count(const uint8_t* cell) { return load_i32(cell + ARRAY_COUNT_AT); }
inline int32_t array_count(ValueHandle h) { return array_count(cell_ptr(h)); }
inline void set_array_count(uint8_t* cell, int32_t v) { store_i32(cell + ARRAY_COUNT_AT, v); }
inline void set_array_count(ValueHandle h, int32_t v) { set_array_count(cell_ptr(h), v); }
inline int32_t array_capacity(const uint8_t* cell) { return load_i32(cell + ARRAY_CAPACITY_AT); }
inline int32_t array_capacity(ValueHandle h) { return array_capacity(cell_ptr(h)); }
inline void set_array_capacity(uint8_t* cell, int32_t v) { store_i32(cell + ARRAY_CAPACITY_AT, v); }
inline void set_array_capacity(ValueHandle h, int32_t v) { set_array_capacity(cell_ptr(h), v); }

inline StorageHandle keyed_pairs(const uint8_t* cell) { return load_u32(cell + KEYED_PAIRS_AT); }
inline StorageHandle keyed_pairs(ValueHandle h) { return keyed_pairs(cell_ptr(h)); }
inline void set_keyed_pairs(uint8_t* cell, StorageHandle v) { store_u32(cell + KEYED_PAIRS_AT, v); }
inline void set_keyed_pairs(ValueHandle h, StorageHandle v) { set_keyed_pairs(cell_ptr(h), v); }
inline int32_t keyed_count(const uint8_t* cell) { return load_i32(cell + KEYED_COUNT_AT); }
inline int32_t keyed_count(ValueHandle h) { return keyed_count(cell_ptr(h)); }
inline void set_keyed_count(uint8_t* cell, int32_t v) { store_i32(cell + KEYED_COUNT_AT, v); }
inline void set_keyed_count(ValueHandle h, int32_t v) { set_keyed_count(cell_ptr(h), v); }
inline int32_t keyed_capacity(const uint8_t* cell) { return load_i32(cell + KEYED_CAPACITY_AT); }
inline int32_t keyed_capacity(ValueHandle h) { return keyed_capacity(cell_ptr(h)); }
inline void set_keyed_capacity(uint8_t* cell, int32_t v) { store_i32(cell + KEYED_CAPACITY_AT, v); }
inline void set_keyed_capacity(ValueHandle h, int32_t v) { set_keyed_capacity(cell_ptr(h), v); }

inline uint16_t object_count(const uint8_t* cell) { return load_u16(cell + OBJECT_COUNT_AT); }
inline uint16_t object_count(ValueHandle h) { return object_count(cell_ptr(h)); }
inline void set_object_count(uint8_t* cell, uint16_t v) { store_u16(cell + OBJECT_COUNT_AT, v); }
inline void set_object_count(ValueHandle h, uint16_t v) { set_object_count(cell_ptr(h), v); }
inline uint16_t object_capacity(const uint8_t* cell) { return load_u16(cell + OBJECT_CAPACITY_AT); }
inline uint16_t object_capacity(ValueHandle h) { return object_capacity(cell_ptr(h)); }
inline void set_object_capacity(uint8_t* cell, uint16_t v) { store_u16(cell + OBJECT_CAPACITY_AT, v); }
inline void set_object_capacity(ValueHandle h, uint16_t v) { set_object_capacity(cell_ptr(h), v); }
inline StorageHandle object_pairs(const uint8_t* cell) { return load_u32(cell + OBJECT_PAIRS_AT); }
inline StorageHandle object_pairs(ValueHandle h) { return object_pairs(cell_ptr(h)); }
inline void set_object_pairs(uint8_t* cell, StorageHandle v) { store_u32(cell + OBJECT_PAIRS_AT, v); }
inline void set_object_pairs(ValueHandle h, StorageHandle v) { set_object_pairs(cell_ptr(h), v); }
inline uint32_t object_class_name(const uint8_t* cell) { return load_u32(cell + OBJECT_CLASS_NAME_AT); }
inline uint32_t object_class_name(ValueHandle h) { return object_class_name(cell_ptr(h)); }
inline void set_object_class_name(uint8_t* cell, uint32_t v) { store_u32(cell + OBJECT_CLASS_NAME_AT, v); }
inline void set_object_class_name(ValueHandle h, uint32_t v) { set_object_class_name(cell_ptr(h), v); }

inline uint8_t operation_module_byte(const uint8_t* cell) { return cell[OPERATION_MODULE_AT]; }
inline uint8_t operation_module_byte(ValueHandle h) { return operation_module_byte(cell_ptr(h)); }
inline void set_operation_module_byte(uint8_t* cell, uint8_t v) { cell[OPERATION_MODULE_AT] = v; }
inline void set_operation_module_byte(ValueHandle h, uint8_t v) { set_operation_module_byte(cell_ptr(h), v); }
inline uint8_t operation_count_byte(const uint8_t* cell) { return cell[OPERATION_COUNT_AT]; }
inline uint8_t operation_count_byte(ValueHandle h) { return operation_count_byte(cell_ptr(h)); }
inline void set_operation_count_byte(uint8_t* cell, uint8_t v) { cell[OPERATION_COUNT_AT] = v; }
inline void set_operation_count_byte(ValueHandle h, uint8_t v) { set_operation_count_byte(cell_ptr(h), v); }
inline uint8_t operation_opcode(const uint8_t* cell) { return cell[OPERATION_OPCODE_AT]; }
inline uint8_t operation_opcode(ValueHandle h) { return operation_opcode(cell_ptr(h)); }
inline void set_operation_opcode(uint8_t* cell, uint8_t v) { cell[OPERATION_OPCODE_AT] = v; }
inline void set_operation_opcode(ValueHandle h, uint8_t v) { set_operation_opcode(cell_ptr(h), v); }
inline ValueHandle operation_first(const uint8_t* cell) { return load_u32(cell + OPERATION_FIRST_AT); }
inline ValueHandle operation_first(ValueHandle h) { return operation_first(cell_ptr(h)); }
inline void set_operation_first(uint8_t* cell, ValueHandle v) { store_u32(cell + OPERATION_FIRST_AT, v); }
inline void set_operation_first(ValueHandle h, ValueHandle v) { set_operation_first(cell_ptr(h), v); }
inline ValueHandle operation_second(const uint8_t* cell) { return load_u32(cell + OPERATION_SECOND_AT); }
inline ValueHandle operation_second(ValueHandle h) { return operation_second(cell_ptr(h)); }
inline void set_operation_second(uint8_t* cell, ValueHandle v) { store_u32(cell + OPERATION_SECOND_AT, v); }
inline void set_operation_second(ValueHandle h, ValueHandle v) { set_operation_second(cell_ptr(h), v); }
inline StorageHandle operation_operand_list(const uint8_t* cell) { return load_u32(cell + OPERATION_OPERAND_LIST_AT); }
inline StorageHandle operation_operand_list(ValueHandle h) { return operation_operand_list(cell_ptr(h)); }
inline void set_operation_operand_list(uint8_t* cell, StorageHandle v) { store_u32(cell + OPERATION_OPERAND_LIST_AT, v); }
inline void set_operation_operand_list(ValueHandle h, StorageHandle v) { set_operation_operand_list(cell_ptr(h), v); }
inline uint32_t operation_position_word(const uint8_t* cell) { return load_u32(cell + OPERATION_POSITION_AT); }
inline uint32_t operation_position_word(ValueHandle h) { return operation_position_word(cell_ptr(h)); }
inline void set_operation_position_word(uint8_t* cell, uint32_t v) { store_u32(cell + OPERATION_POSITION_AT, v); }
inline void set_operation_position_word(ValueHandle h, uint32_t v) { set_operation_position_word(cell_ptr(h), v); }
inline int32_t operation_statement_count(const uint8_t* cell) { return load_i32(cell + OPERATION_STATEMENT_COUNT_AT); }
inline int32_t operation_statement_count(ValueHandle h) { return operation_statement_count(cell_ptr(h)); }
inline void set_operation_statement_count(uint8_t* cell, int32_t v) { store_i32(cell + OPERATION_STATEMENT_COUNT_AT, v); }
inline void set_operation_statement_count(ValueHandle h, int32_t v) { set_operation_statement_count(cell_ptr(h), v); }

inline uint8_t function_module(const uint8_t* cell) { return cell[FUNCTION_MODULE_AT]; }
inline uint8_t function_module(ValueHandle h) { return function_module(cell_ptr(h)); }
inline void set_function_module(uint8_t* cell, uint8_t v) { cell[FUNCTION_MODULE_AT] = v; }
inline void set_function_module(ValueHandle h, uint8_t v) { set_function_module(cell_ptr(h), v); }
inline uint8_t function_parameter_count(const uint8_t* cell) { return cell[FUNCTION_PARAMETER_COUNT_AT]; }
inline uint8_t function_parameter_count(ValueHandle h) { return function_parameter_count(cell_ptr(h)); }
inline void set_function_parameter_count(uint8_t* cell, uint8_t v) { cell[FUNCTION_PARAMETER_COUNT_AT] = v; }
inline void set_function_parameter_count(ValueHandle h, uint8_t v) { set_function_parameter_count(cell_ptr(h), v); }
inline uint8_t function_local_count(const uint8_t* cell) { return cell[FUNCTION_LOCAL_COUNT_AT]; }
inline uint8_t function_local_count(ValueHandle h) { return function_local_count(cell_ptr(h)); }
inline void set_function_local_count(uint8_t* cell, uint8_t v) { cell[FUNCTION_LOCAL_COUNT_AT] = v; }
inline void set_function_local_count(ValueHandle h, uint8_t v) { set_function_local_count(cell_ptr(h), v); }
inline ValueHandle function_body(const uint8_t* cell) { return load_u32(cell + FUNCTION_BODY_AT); }
inline ValueHandle function_body(ValueHandle h) { return function_body(cell_ptr(h)); }
inline void set_function_body(uint8_t* cell, ValueHandle v) { store_u32(cell + FUNCTION_BODY_AT, v); }
inline void set_function_body(ValueHandle h, ValueHandle v) { set_function_body(cell_ptr(h), v); }
inline StorageHandle function_names(const uint8_t* cell) { return load_u32(cell + FUNCTION_NAMES_AT); }
inline StorageHandle function_names(ValueHandle h) { return function_names(cell_ptr(h)); }
inline void set_function_names(uint8_t* cell, StorageHandle v) { store_u32(cell + FUNCTION_NAMES_AT, v); }
inline void set_function_names(ValueHandle h, StorageHandle v) { set_function_names(cell_ptr(h), v); }
inline uint16_t function_first_line(const uint8_t* cell) { return load_u16(cell + FUNCTION_FIRST_LINE_AT); }
inline uint16_t function_first_line(ValueHandle h) { return function_first_line(cell_ptr(h)); }
inline void set_function_first_line(uint8_t* cell, uint16_t v) { store_u16(cell + FUNCTION_FIRST_LINE_AT, v); }
inline void set_function_first_line(ValueHandle h, uint16_t v) { set_function_first_line(cell_ptr(h), v); }
inline uint16_t function_last_line(const uint8_t* cell) { return load_u16(cell + FUNCTION_LAST_LINE_AT); }
inline uint16_t function_last_line(ValueHandle h) { return function_last_line(cell_ptr(h)); }
inline void set_function_last_line(uint8_t* cell, uint16_t v) { store_u16(cell + FUNCTION_LAST_LINE_AT, v); }
inline void set_function_last_line(ValueHandle h, uint16_t v) { set_function_last_line(cell_ptr(h), v); }


// The element handles of an Array, as a list in storage.
inline uint8_t* array_item_words(ValueHandle a) { return storage_ptr(array_items(a)); }
inline char* string_text(const uint8_t* cell) { return reinterpret_cast<char*>(storage_ptr(string_storage(cell))); }
inline char* string_text(ValueHandle h) { return string_text(cell_ptr(h)); }
inline int date_day(const uint8_t* cell) { return date_day_and_weekday(cell) & 31; }
inline int date_weekday(const uint8_t* cell) { return date_day_and_weekday(cell) >> 5; }

// The operand count, the statement count for a block of 255 or more statements.
inline int32_t operation_count(const uint8_t* op)
{
    return operation_count_byte(op) == OPERATION_LONG_BLOCK ? operation_statement_count(op) : operation_count_byte(op);
}
inline uint32_t operation_position(const uint8_t* op) { return operation_position_word(op) & 0x7FFFFFFF; }
inline int operation_module(const uint8_t* op) { return operation_module_byte(op) & 0x7F; }
// Operand i: inline in the cell for up to two operands, else in the operand list.
inline ValueHandle operation_operand(const uint8_t* op, int32_t i)
{
    if (operation_count_byte(op) > 2)  // a list in storage (also a long block)
        return load_u32(storage_ptr(operation_operand_list(op)) + 4 * i);
    return load_u32(op + OPERATION_FIRST_AT + 4 * i);
}

// MemberPair i of a pair list.
inline uint32_t pair_key(const uint8_t* pairs, int32_t i) { return load_u32(pairs + MEMBER_PAIR_BYTES * i + PAIR_KEY_AT); }
inline ValueHandle pair_value(const uint8_t* pairs, int32_t i) { return load_u32(pairs + MEMBER_PAIR_BYTES * i + PAIR_VALUE_AT); }
inline void set_pair_key(uint8_t* pairs, int32_t i, uint32_t key) { store_u32(pairs + MEMBER_PAIR_BYTES * i + PAIR_KEY_AT, key); }
inline void set_pair_value(uint8_t* pairs, int32_t i, ValueHandle v) { store_u32(pairs + MEMBER_PAIR_BYTES * i + PAIR_VALUE_AT, v); }

// ErrorRecord fields, from the record's address.
inline uint8_t error_origin(const uint8_t* record) { return record[ERROR_ORIGIN_AT]; }
inline uint16_t error_message_length(const uint8_t* record) { return load_u16(record + ERROR_MESSAGE_LENGTH_AT); }
inline uint16_t error_code_length(const uint8_t* record) { return load_u16(record + ERROR_CODE_LENGTH_AT); }
inline void set_error_origin(uint8_t* record, uint8_t v) { record[ERROR_ORIGIN_AT] = v; }
inline void set_error_message_length(uint8_t* record, uint16_t v) { store_u16(record + ERROR_MESSAGE_LENGTH_AT, v); }
inline void set_error_code_length(uint8_t* record, uint16_t v) { store_u16(record + ERROR_CODE_LENGTH_AT, v); }
inline char* error_code_text(uint8_t* record) { return reinterpret_cast<char*>(record + ERROR_CODE_TEXT_AT); }
inline const char* error_code_text(const uint8_t* record) { return reinterpret_cast<const char*>(record + ERROR_CODE_TEXT_AT); }
// The message starts L + 2 bytes after the code text: its zero byte and the spare byte.
inline int32_t error_message_offset(int32_t code_length) { return ERROR_CODE_TEXT_AT + code_length + 2; }
// Bytes a record with these text lengths uses, both zero bytes and the spare byte included.
inline int64_t error_record_bytes(int64_t code_length, int64_t message_length)
{
    return error_message_offset(0) + code_length + message_length + 1;
}

// RegexpObject fields, from the record's address or the RegExp's handle.
inline uint8_t* regexp_record(ValueHandle regexp) { return storage_ptr(regexp & 0xFFFFFF); }
inline uint8_t regexp_options(const uint8_t* record) { return record[REGEXP_OPTIONS_AT]; }
inline uint16_t regexp_node_count(const uint8_t* record) { return load_u16(record + REGEXP_NODE_COUNT_AT); }
inline StorageHandle regexp_item_list(const uint8_t* record) { return load_u32(record + REGEXP_ITEMS_AT); }
inline int32_t regexp_last_index(const uint8_t* record) { return load_i32(record + REGEXP_LAST_INDEX_AT); }
inline uint16_t regexp_pool_length(const uint8_t* record) { return load_u16(record + REGEXP_POOL_LENGTH_AT); }
inline void set_regexp_options(uint8_t* record, uint8_t v) { record[REGEXP_OPTIONS_AT] = v; }
inline void set_regexp_node_count(uint8_t* record, uint16_t v) { store_u16(record + REGEXP_NODE_COUNT_AT, v); }
inline void set_regexp_item_list(uint8_t* record, StorageHandle v) { store_u32(record + REGEXP_ITEMS_AT, v); }
inline void set_regexp_last_index(uint8_t* record, int32_t v) { store_i32(record + REGEXP_LAST_INDEX_AT, v); }
inline void set_regexp_pool_length(uint8_t* record, uint16_t v) { store_u16(record + REGEXP_POOL_LENGTH_AT, v); }
inline uint8_t regexp_options(ValueHandle regexp) { return regexp_options(regexp_record(regexp)); }
inline int32_t regexp_node_count(ValueHandle regexp) { return regexp_node_count(regexp_record(regexp)); }
inline uint8_t* regexp_items(ValueHandle regexp) { return storage_ptr(regexp_item_list(regexp_record(regexp))); }
inline int32_t regexp_pool_length(ValueHandle regexp) { return regexp_pool_length(regexp_record(regexp)); }
inline uint8_t* regexp_pool(uint8_t* record) { return record + REGEXP_POOL_AT; }
inline const uint8_t* regexp_pool(ValueHandle regexp) { return regexp_record(regexp) + REGEXP_POOL_AT; }
// Bytes of a record whose pool holds n units and the final 0 unit.
inline int32_t regexp_record_bytes(int32_t n) { return REGEXP_POOL_AT + 2 * (n + 1); }
