// Field readers and encoders of the request and response streams. What a record does with its
// fields is left to the request reader and the response writers.
#include "host/field_codec.h"

#include <cstdlib>
#include <cstring>

#include "engine/values/character_classes.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/values/percent_coding.h"

namespace {

// Readers take a class byte, the length digits it announces and then the payload, and encoders
// build the same layout in reverse. The readers parse with a local pointer and move the caller's
// cursor only after the last step that can raise. Text payloads are rewritten over their own
// header, so a field can be read once and fields must be taken front to back. Digit and class
// checks are shared helpers that raise whichever error row the reader passes in.
[[noreturn]] void raise_encode_overflow() { raise_eval_error(ERR_ENCODE_BUFFER_FULL); }

// Reads k decimal digits at p into a 32-bit number that wraps past its range. Digits that are
// missing before end, or a byte that is not a digit, raise error.
uint32_t read_digits(const char*& p, const char* end, int k, ErrorId error)
{
    // The whole run is checked here, so the loop needs no end test. With k = 0 no digit is read
    // and the value is 0.
    if (end - p < k)
        raise_eval_row(error);
    uint32_t value = 0;
    for (int i = 0; i < k; i++) {
        if (!is_ascii_digit(p[i]))
            raise_eval_row(error);
        // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1.
        value = value * 10 + static_cast<uint32_t>(p[i] - '0');
    }
    p += k;
    return value;
}

// The payload length that a run of digits gave: it must fit between p and end.
int32_t check_payload_length(uint32_t digits, const char* p, const char* end, ErrorId error)
{
    int32_t length = static_cast<int32_t>(digits);
    // A value with the top bit set turns negative in the cast, as 4294967295 becomes -1, and is
    // refused before the comparison with the bytes left.
    if (length < 0 || length > end - p)
        raise_eval_row(error);
    return length;
}

// Expects n to be zero or more; 0 counts as one digit, in step with write_digits_before, which
// writes "0" for it.
int32_t count_decimal_digits(int64_t n)
{
    int32_t d = 1;
    while (n >= 10) {
        n /= 10;
        d++;
    }
    return d;
}

// Writes the decimal digits of n so that the last one lands just before at; returns the
// position of the first one.
char* write_digits_before(char* at, int64_t n)
{
    do {
        *--at = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    return at;
}

// A text field's class: k digits of length follow, the payload is encoded or plain.
struct TextClass {
    int k;
    bool encoded;
};

bool classify_text_field(char c, TextClass* out)
{
    // The characters after '9' carry on the count, so ':' is 10 and '=' is 13. The encoded range
    // stops at 'M', which is 12.
    if (c >= '0' && c <= '=') {
        *out = {c - '0', false};
        return true;
    }
    if (c >= 'A' && c <= 'M') {
        *out = {c - 'A', true};
        return true;
    }
    return false;
}

// Reads a text field's class, digits and payload bounds; leaves p on the payload.
int32_t read_text_header(const char*& p, const char* end, ErrorId class_error, ErrorId length_error,
                         bool* encoded)
{
    TextClass cls;
    // A field missing altogether is reported as a length error, since there is no class byte to
    // blame.
    if (p >= end)
        raise_eval_row(length_error);
    if (!classify_text_field(*p, &cls))
        raise_eval_row(class_error);
    p++;
    uint32_t digits = read_digits(p, end, cls.k, length_error);
    *encoded = cls.encoded;
    return check_payload_length(digits, p, end, length_error);
}

// The reference form: exactly 8 bytes, '^' first, bytes 3-8 six decimal digits.
bool read_reference_number(const char* text, int32_t length, int32_t* number)
{
    if (length != 8 || text[0] != '^')
        return false;
    int32_t n = 0;
    // The byte at index 1 is not looked at: "^?000012" gives 12. Six digits cannot overflow the
    // number.
    for (int i = 2; i < 8; i++) {
        if (!is_ascii_digit(text[i]))
            return false;
        n = n * 10 + (text[i] - '0');
    }
    *number = n;
    return true;
}

// last is the index of the final entry, -1 for an empty list. The search runs backwards, so among
// equal numbers the latest entry is taken; closing the gap keeps the others in order.
ValueHandle take_temporary(int32_t number, int32_t& last, int32_t* numbers, ValueHandle* values)
{
    for (int32_t i = last; i >= 0; i--) {
        if (numbers[i] != number)
            continue;
        ValueHandle value = values[i];
        for (int32_t j = i; j < last; j++) {
            numbers[j] = numbers[j + 1];
            values[j] = values[j + 1];
        }
        last--;
        return add_ref(value);
    }
    raise_eval_error(ERR_BAD_TEMPORARY_NAME);
}

ValueHandle read_number_text(char* field, const char* payload, int32_t length)
{
    // strtod needs a NUL, and the byte after the payload may belong to the next field. Moving the
    // text over the class byte makes room: "b31.5" becomes "1.5" and a NUL within its own five
    // bytes.
    std::memmove(field, payload, static_cast<size_t>(length));
    field[length] = 0;
    char* stop = nullptr;
    double value = std::strtod(field, &stop);
    // The whole payload must be consumed, so trailing characters raise 1570. An empty payload
    // passes and gives 0.
    if (stop != field + length)
        raise_eval_error(ERR_BAD_REAL_NUMBER);
    return add_ref(make_double(value));
}

}  // namespace

int32_t read_counted_number(char*& cursor, const char* end)
{
    const char* p = cursor;
    if (p >= end)
        raise_eval_error(ERR_BAD_COUNTED_NUMBER);
    int k = *p - '0';
    if (k < 0 || k > 13)
        raise_eval_error(ERR_BAD_COUNTED_NUMBER_CLASS);
    p++;
    uint32_t value = read_digits(p, end, k, ERR_BAD_COUNTED_NUMBER);
    // p points to const, so the cursor is advanced by the distance instead of being assigned from
    // it.
    cursor += p - cursor;
    return static_cast<int32_t>(value);
}

int32_t read_section_length(char*& cursor, const char* end)
{
    const char* p = cursor;
    if (p >= end)
        raise_eval_error(ERR_BAD_SECTION_LENGTH_DIGITS);
    int k;
    // Digit and letter classes differ here just in how k is found; the payload is neither decoded
    // nor moved.
    if (*p >= '0' && *p <= '9')
        k = *p - '0';
    else if (*p >= 'A' && *p <= 'J')
        k = *p - 'A';
    else
        raise_eval_error(ERR_BAD_SECTION_LENGTH, static_cast<int>(end - p), p);
    p++;
    uint32_t digits = read_digits(p, end, k, ERR_BAD_SECTION_LENGTH_DIGITS);
    int32_t length = check_payload_length(digits, p, end, ERR_BAD_SECTION_LENGTH_DIGITS);
    cursor += p - cursor;
    return length;
}

char* read_counted_text(char*& cursor, const char* end, int32_t* length)
{
    const char* p = cursor;
    bool encoded;
    int32_t n = read_text_header(p, end, ERR_BAD_COUNTED_TEXT_CLASS, ERR_BAD_COUNTED_TEXT_LENGTH, &encoded);
    char* field = cursor;
    // Taken before decoding can shrink n, because the cursor must pass the bytes the field held in
    // the request. For "13abc" it is 5: "abc" and its NUL use four of them and leave the next
    // field untouched.
    int32_t field_bytes = static_cast<int32_t>(p - cursor) + n;  // room for the output and its NUL
    if (encoded) {
        n = decode_percent_lenient(p, p + n, field, field_bytes);
    } else {
        // Source and target overlap whenever the payload is longer than the header, so memcpy
        // would not do.
        std::memmove(field, p, static_cast<size_t>(n));
        field[n] = 0;
    }
    cursor += field_bytes;
    *length = n;
    return field;
}

int32_t read_counted_name(char*& cursor, const char* end, char** text, uint32_t* hash)
{
    const char* p = cursor;
    bool encoded;
    int32_t n = read_text_header(p, end, ERR_BAD_COUNTED_NAME_CLASS, ERR_BAD_COUNTED_NAME_LENGTH, &encoded);
    char* field = cursor;
    int32_t field_bytes = static_cast<int32_t>(p - cursor) + n;
    if (encoded) {
        n = decode_percent_text(p, n, field);  // may raise 1510: the cursor has not moved
    } else {
        std::memmove(field, p, static_cast<size_t>(n));
        field[n] = 0;
    }
    cursor += field_bytes;
    *text = field;
    *hash = name_hash24(field, n);
    return n;
}

ValueHandle read_field_value(char*& cursor, const char* end, int32_t& last_temporary,
                             int32_t* temporary_numbers, ValueHandle* temporary_values)
{
    const char* p = cursor;
    if (p >= end)
        raise_eval_error(ERR_BAD_FIELD_VALUE_LENGTH);
    char c = *p;
    char* field = cursor;
    TextClass cls;
    // The digits are the value itself, with no payload after them: "P42" has k = 2 and gives 42. A
    // negative number arrives in its unsigned 32-bit form, so "X4294967295" gives -1.
    if (c >= 'N' && c <= '`') {
        p++;
        uint32_t value = read_digits(p, end, c - 'N', ERR_BAD_FIELD_VALUE_LENGTH);
        cursor += p - cursor;
        return add_ref(make_integer(static_cast<int32_t>(value)));
    }
    if (c >= 'a' && c <= 'o') {
        p++;
        uint32_t digits = read_digits(p, end, c - 'a', ERR_BAD_FIELD_VALUE_LENGTH);
        int32_t n = check_payload_length(digits, p, end, ERR_BAD_FIELD_VALUE_LENGTH);
        ValueHandle value = read_number_text(field, p, n);
        cursor += (p - cursor) + n;
        return value;
    }
    if (!classify_text_field(c, &cls))
        raise_eval_error(ERR_BAD_FIELD_VALUE_CLASS);
    p++;
    uint32_t digits = read_digits(p, end, cls.k, ERR_BAD_FIELD_VALUE_LENGTH);
    int32_t n = check_payload_length(digits, p, end, ERR_BAD_FIELD_VALUE_LENGTH);
    int32_t field_bytes = static_cast<int32_t>(p - cursor) + n;
    if (cls.encoded) {
        n = decode_percent_lenient(p, p + n, field, field_bytes);
    } else {
        std::memmove(field, p, static_cast<size_t>(n));
        field[n] = 0;
        int32_t number;
        // Just the plain class is tested, so "18^?000007" takes temporary 7 while an encoded field
        // with the same decoded text stays a String.
        if (read_reference_number(field, n, &number)) {
            ValueHandle value = take_temporary(number, last_temporary, temporary_numbers, temporary_values);
            cursor += field_bytes;
            return value;
        }
    }
    ValueHandle value = add_ref(make_string(field, n));
    cursor += field_bytes;
    return value;
}

int32_t encode_text_field(const char* text, TextBuilder& out)
{
    EscapeList escapes(ESCAPE_GROWTH_ENCODE);
    int32_t length = 0;
    for (; text[length]; length++) {
        auto byte = static_cast<uint8_t>(text[length]);
        if (!FIELD_SAFE_SET[byte])
            escape_list_add(escapes, length, byte);
    }
    // An escape turns one byte into three, hence two extra for each: "a b" has length 3 and
    // payload 5, and the field becomes "B5a%20b".
    int64_t payload = static_cast<int64_t>(length) + 2 * static_cast<int64_t>(escapes.count);
    int32_t d = count_decimal_digits(payload);
    // The sum is done in 64 bits so that a huge payload cannot wrap and appear to fit. The 4
    // covers the class byte and the closing NUL with some slack.
    if (static_cast<int64_t>(out.capacity) - d - payload - 4 <= 0) {
        int64_t capacity = static_cast<int64_t>(out.capacity) + payload + d + 10;
        if (capacity > INT32_MAX)
            raise_no_memory();
        text_builder_renew(out, static_cast<int32_t>(capacity));
    }
    // Read only after a possible renewal, which replaces the block that out.text pointed to.
    char* field = out.text;
    field[0] = static_cast<char>((escapes.count ? 'A' : '0') + d);
    write_digits_before(field + 1 + d, payload);
    if (escapes.count == 0) {
        std::memcpy(field + 1 + d, text, static_cast<size_t>(length));
        field[1 + d + length] = 0;
    } else {
        escape_list_add(escapes, length, 0);  // the closing offset: the text's length
        // The closing offset was added to the list too, so the count of real escapes is one less.
        write_percent_escapes(text, escapes.count - 1, escapes.positions, escapes.bytes, field, 1 + d,
                              out.capacity);
    }
    out.used = static_cast<int32_t>(1 + d + payload);
    return out.used;
}

int32_t encode_field_in_place(const char* text, int32_t n, char* buffer, int32_t capacity, char** field_start)
{
    // The payload length is unknown until the text has been walked, so the header is filled in
    // last, right-aligned against offset 10. For "a b" the payload takes offsets 10 to 14, the
    // digit 5 lands at 9 and the class 'B' at 8; the field starts there and is 7 bytes long.
    constexpr int32_t HEADER = 10;
    if (capacity <= HEADER)
        raise_encode_overflow();
    int32_t at = HEADER;
    bool escaped = false;
    int32_t i = 0;
    while (i < n && text[i]) {
        auto byte = static_cast<uint8_t>(text[i]);
        if (FIELD_SAFE_SET[byte]) {
            int32_t run_end = i;
            while (run_end < n && text[run_end] && FIELD_SAFE_SET[static_cast<uint8_t>(text[run_end])])
                run_end++;
            int32_t run = run_end - i;
            // Comparing with the space left, instead of adding run to at, keeps the test free of
            // overflow.
            if (run >= capacity - at)  // the run and the closing NUL must fit
                raise_encode_overflow();
            std::memcpy(buffer + at, text + i, static_cast<size_t>(run));
            at += run;
            i = run_end;
        } else {
            // Three bytes for the escape and one for the closing NUL.
            if (capacity - at < 4)
                raise_encode_overflow();
            buffer[at] = '%';
            buffer[at + 1] = encode_hex_digit(byte >> 4);
            buffer[at + 2] = encode_hex_digit(byte & 15);
            at += 3;
            escaped = true;
            i++;
        }
    }
    buffer[at] = 0;
    int32_t payload = at - HEADER;
    int32_t d = count_decimal_digits(payload);
    // Nine digits at most leave the first header byte for the class.
    if (d > HEADER - 1)
        raise_encode_overflow();
    char* digits = write_digits_before(buffer + HEADER, payload);
    digits[-1] = static_cast<char>((escaped ? 'A' : '0') + d);
    *field_start = digits - 1;
    return 1 + d + payload;
}
