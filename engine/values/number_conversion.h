// Numbers read from text and numbers made into text: the number reader, the Integer() and
// Float() conversions, double-to-Integer truncation and the one text form of a double.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// Reads the number at *cursor (a digit or '.') and advances *cursor past it; sign (+1 or -1)
// multiplies the result. Forms: "0x" and hex digits, digits, digits '.' digits, '.' digits,
// each of the decimal forms with an exponent 'e' or 'E', '+' or '-', digits.
// Returns 0 for an integer: *out_integer = sign × the value, whose magnitude is at most
// 0xFFFFFFFF; a caller that wants an Integer takes the low 32 bits (2147483648 ..
// 4294967295 become negative Integers). A text with no digit at all reads as the integer 0
// with the cursor unmoved.
// Returns 1 for a double in *out_double: a fraction or an exponent was present, or the digit
// run is an integer of 2^32 or more, however many digits it has (decimal runs are rounded
// correctly; hex runs are summed in double precision). So "an integer literal of 2^32 or more
// reads as a Float" is the result kind itself. The out-parameter of the other kind is not
// written.
// A malformed number ("1e", "1.2.3", ".e5", "1e5.2") raises the parse error 1405.
int parse_number(const char** cursor, double* out_double, int64_t* out_integer, int sign);

// Truncation toward zero; NaN and values outside the signed 32-bit range give -2147483648.
int32_t double_to_int32(double value);

// The one spelling of the doubles that have no digits: "NaN", "Infinity", "-Infinity";
// null for a finite value.
const char* non_finite_text(double value);

// Room that write_double_text needs: the longest "%.10f" text of a finite double and its NUL.
constexpr int DOUBLE_TEXT_BYTES = 352;
// Writes the text of a double into out (DOUBLE_TEXT_BYTES bytes) and returns its length:
// "%.10f" with trailing zeros removed down to one digit after the point (3.0, 0.1, 100.0);
// "NaN", "Infinity" and "-Infinity" for the values that have no digits.
int32_t write_double_text(double value, char* out);

// Room that write_int32_text needs: "-2147483648" and its NUL.
constexpr int INT32_TEXT_BYTES = 12;
// Writes the decimal text of value into out (INT32_TEXT_BYTES bytes), the text "%d" gives, with
// a NUL after it, and returns its length.
int32_t write_int32_text(int32_t value, char* out);

// Integer(x): a new Integer (count 0) from an Integer, a Float or a String; else raises 1410.
ValueHandle to_integer(ValueHandle value);
// Float(x): a new Float (count 0) from an Integer, a Float or a String; else raises 1415.
ValueHandle to_float(ValueHandle value);
