// BuiltinMethodTable: the method vocabulary of one built-in object or value kind, found by
// searching the called name in a blank-padded text of fixed-width columns.
#pragma once
#include <cstdint>

#include "engine/values/errors.h"
#include "engine/values/value_cells.h"

// What a method handler receives. Statics have no receiver (0); value methods get the
// receiver's handle and the address of its cell or record.
struct MethodCall {
    ValueHandle receiver;
    uint8_t* receiver_address;
    const ValueHandle* args;
    int32_t argc;
    uint32_t method_id;
};
using MethodHandler = ValueHandle (*)(const MethodCall& call);

struct BuiltinMethodTable {
    const char* names;            // NUL-ended text of columns of width bytes, blank-padded
    int32_t width;
    const uint8_t* counts;        // per method: below 10 the exact count, '0'-'9' the minimum
    const uint8_t* maxima;        // per method: '0'-'9' the maximum, 'N' or 'Z' none; may be null
    const MethodHandler* handlers;  // a null entry: a method the kind does not support
    int32_t method_count;
    ErrorId name_error;
    ErrorId count_error;
    ErrorId maximum_error;        // not raised when the table has no maximum column
};

// The column whose text holds the first occurrence of name (any substring of the padded
// text selects the column it starts in), or -1. A table stays the same for the whole run:
// the answer for a table and name is remembered.
int32_t find_method_column(const BuiltinMethodTable& table, const char* name);
// The column of name after the count checks: the name error when it is not found, the count
// errors by the count and maximum columns.
int32_t check_method_call(const BuiltinMethodTable& table, const char* name, int32_t argc);

// The method kinds that call_function dispatches to a table.
enum MethodKind {
    METHODS_MATH,
    METHODS_OBJECT_STATICS,
    METHODS_NUMBER,
    METHODS_DATE_STATICS,
    METHODS_STRING_STATICS,
    METHODS_DATE,
    METHODS_REGEXP,
    METHODS_STRING,
    METHODS_ARRAY,
    METHODS_KEYED_ARRAY,
    METHOD_KIND_COUNT,
};
// The table of each kind; null while the kind's built-ins are not part of the program, in
// which case every call on that kind raises the kind's error for an unknown method.
extern const BuiltinMethodTable* const METHOD_TABLES[METHOD_KIND_COUNT];
// The name error of each kind, for a kind without a table.
extern const ErrorId METHOD_KIND_ERRORS[METHOD_KIND_COUNT];

// The RegExp properties (12-byte columns, no counts): each handler is the getter of its
// column, called with the receiver; null while RegExp is not built.
extern const BuiltinMethodTable* const REGEXP_PROPERTY_TABLE;

// Function-valued members first, then the Hash methods; null while Hash is not built.
using HashMethodCaller = ValueHandle (*)(ValueHandle receiver, uint32_t method_id, const char* method_name,
                                         const ValueHandle* args, int32_t argc);
extern const HashMethodCaller hash_method_caller;
// The Hash caller (the Hash methods' own file).
ValueHandle call_hash_method(ValueHandle receiver, uint32_t method_id, const char* method_name,
                             const ValueHandle* args, int32_t argc);
