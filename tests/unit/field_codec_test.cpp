// Field codec: class characters, digit runs and payloads of every reader, fields cut short at
// every position, the encoders' limits and round trips of every byte value.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/values/cell_layouts.h"
#include "engine/values/percent_coding.h"
#include "host/field_codec.h"
#include "tests/unit/engine_fixture.h"

namespace {

using FieldCodec = EngineTest;

struct Raised {
    int code;
    std::string message;  // the text after the message head
};

template <class Body>
Raised raised_by(Body body)
{
    ScriptJump jump = expect_jump(body);
    if (jump.target < 0)
        return {0, ""};
    ErrorFields fields = error_fields(jump.value);
    std::string message = raised_message(jump);
    size_t head = message.find(") : ");
    return {std::stoi(std::string(fields.code, fields.code_length)),
            head == std::string::npos ? message : message.substr(head + 4)};
}

const std::string LENGTH_ERROR = "文字列の長さ不正";

// The readers under one signature: read the field at cursor, whose text ends at end.
using Reader = void (*)(char*& cursor, const char* end);

void run_counted_number(char*& cursor, const char* end) { read_counted_number(cursor, end); }
void run_section_length(char*& cursor, const char* end) { read_section_length(cursor, end); }
void run_counted_text(char*& cursor, const char* end)
{
    int32_t length;
    read_counted_text(cursor, end, &length);
}
void run_counted_name(char*& cursor, const char* end)
{
    char* name;
    uint32_t hash;
    read_counted_name(cursor, end, &name, &hash);
}
void run_field_value(char*& cursor, const char* end)
{
    int32_t last = -1;
    read_field_value(cursor, end, last, nullptr, nullptr);
}

// How far a reader moves over a whole field.
std::ptrdiff_t advance_of(Reader reader, std::string field)
{
    char* cursor = field.data();
    reader(cursor, field.data() + field.size());
    return cursor - field.data();
}

struct ReaderCase {
    const char* name;
    Reader reader;
    int class_code;
    int digit_code;
    const char* classes;  // the class characters the reader takes, in order of digit count
    const char* first_of_run;  // where each run of classes starts at k = 0
};

const ReaderCase READERS[] = {
    {"counted number", run_counted_number, 1500, 1505, "0123456789:;<=", "0"},
    {"section length", run_section_length, 1540, 1545, "0123456789ABCDEFGHIJ", "0A"},
    {"counted text", run_counted_text, 1530, 1535, "0123456789:;<=ABCDEFGHIJKLM", "0A"},
    {"counted name", run_counted_name, 1520, 1525, "0123456789:;<=ABCDEFGHIJKLM", "0A"},
    {"field value", run_field_value, 1560, 1565,
     "0123456789:;<=ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmno", "0ANa"},
};

// The digit count a class character gives: its distance from the start of its run.
int digit_count(const ReaderCase& r, char c)
{
    char run = 0;
    for (const char* s = r.first_of_run; *s; s++)
        if (c >= *s)
            run = *s;
    return c - run;
}

// Every byte as a class character followed by zero digits: the reader's classes read their
// digits (a zero length or the number 0), every other byte raises the class code.
TEST_F(FieldCodec, EveryClassCharacterOfEveryReader)
{
    for (const ReaderCase& r : READERS) {
        for (int c = 0; c < 256; c++) {
            std::string field(1, static_cast<char>(c));
            field += std::string(20, '0');
            SCOPED_TRACE(std::string(r.name) + ", class byte " + std::to_string(c));
            if (c != 0 && std::strchr(r.classes, c)) {
                EXPECT_EQ(advance_of(r.reader, field), 1 + digit_count(r, static_cast<char>(c)));
                continue;
            }
            char* cursor = field.data();
            Raised e = raised_by([&] { r.reader(cursor, field.data() + field.size()); });
            EXPECT_EQ(e.code, r.class_code);
            EXPECT_EQ(e.message, r.class_code == 1540 ? "フォーマット不正(" + std::string(field.c_str()) + ")"
                                                      : LENGTH_ERROR);
            EXPECT_EQ(cursor, field.data());
        }
    }
}

// A non-digit anywhere in the digit run of the highest class raises the digit code and
// leaves the cursor on the field.
TEST_F(FieldCodec, NonDigitInTheDigitRunRaisesTheDigitCode)
{
    for (const ReaderCase& r : READERS) {
        char top = r.classes[std::strlen(r.classes) - 1];
        int k = digit_count(r, top);
        for (int place = 0; place < k; place++) {
            for (char bad : std::string("-+ x/:")) {
                std::string field = std::string(1, top) + std::string(k, '0') + "tail";
                field[1 + place] = bad;
                char* cursor = field.data();
                SCOPED_TRACE(std::string(r.name) + " " + field);
                Raised e = raised_by([&] { r.reader(cursor, field.data() + field.size()); });
                EXPECT_EQ(e.code, r.digit_code);
                EXPECT_EQ(e.message, LENGTH_ERROR);
                EXPECT_EQ(cursor, field.data());
            }
        }
    }
}

// Well-formed fields of every reader, cut at every position: the reader raises its length
// error and never looks past the end it was given. The whole field behind an early end
// catches a reader that trusts the length over the end; a heap copy of exactly the bytes
// before the cut lets the sanitizer build see any read beyond it.
TEST_F(FieldCodec, FieldsCutAtEveryPositionRaiseTheLengthError)
{
    struct Cut {
        Reader reader;
        int code;
        const char* field;
        std::ptrdiff_t advance;  // over the whole field
    };
    const Cut cuts[] = {
        {run_counted_number, 1505, "512345", 6},
        {run_counted_number, 1505, "=1234567890123", 14},
        {run_section_length, 1545, "15abcde", 2},  // the payload must be there too
        {run_section_length, 1545, "B5abcde", 2},
        {run_section_length, 1545, "212abcdefghijkl", 3},
        {run_counted_text, 1535, "13abc", 5},
        {run_counted_text, 1535, "B5a%20b", 7},
        {run_counted_text, 1535, "B4a%E3", 6},
        {run_counted_text, 1535, "210abcdefghij", 13},
        {run_counted_name, 1525, "14name", 6},
        {run_counted_name, 1525, "B6%41%42", 8},
        {run_field_value, 1565, "Q123", 4},
        {run_field_value, 1565, "b31.5", 5},
        {run_field_value, 1565, "13abc", 5},
        {run_field_value, 1565, "B3%41", 5},
        {run_field_value, 1565, "18^A00000x", 10},
    };
    for (const Cut& c : cuts) {
        std::string whole = c.field;
        SCOPED_TRACE(whole);
        EXPECT_EQ(advance_of(c.reader, whole), c.advance);
        for (size_t cut = 0; cut < whole.size(); cut++) {
            SCOPED_TRACE(whole + " cut at " + std::to_string(cut));
            std::string copy = whole;
            char* cursor = copy.data();
            Raised early = raised_by([&] { c.reader(cursor, copy.data() + cut); });
            EXPECT_EQ(early.code, c.code);
            EXPECT_EQ(early.message, LENGTH_ERROR);
            EXPECT_EQ(cursor, copy.data());

            std::unique_ptr<char[]> exact(new char[cut]);
            std::memcpy(exact.get(), whole.data(), cut);
            char* tight = exact.get();
            EXPECT_EQ(raised_by([&] { c.reader(tight, exact.get() + cut); }).code, c.code);
        }
    }
}

// Lengths and numbers beyond 32 bits wrap; a wrapped length that is negative or runs past the
// end is a length error, never a read.
TEST_F(FieldCodec, WrappedLengthsAreLengthErrors)
{
    std::string number = "=4294967297000";  // 4294967297000 mod 2^32
    char* cursor = number.data();
    EXPECT_EQ(read_counted_number(cursor, number.data() + number.size()),
              static_cast<int32_t>(4294967297000ULL & 0xFFFFFFFF));
    for (const char* field : {"=4294967295000xyz", "=0002147483647xyz", "<999999999999x"}) {
        std::string text = field;
        char* at = text.data();
        int32_t length;
        EXPECT_EQ(raised_by([&] { read_counted_text(at, text.data() + text.size(), &length); }).code, 1535)
            << field;
    }
    std::string integer = "`" + std::string("18446744073709551615");  // 18 digits are read
    integer.resize(19);
    cursor = integer.data();
    int32_t last = -1;
    ValueHandle value = read_field_value(cursor, integer.data() + integer.size(), last, nullptr, nullptr);
    EXPECT_EQ(integer_value(value), static_cast<int32_t>(184467440737095516ULL & 0xFFFFFFFF));
}

TEST_F(FieldCodec, CountedNumberAndSectionLength)
{
    struct {
        const char* field;
        int32_t value;
        std::ptrdiff_t advance;
    } numbers[] = {{"0", 0, 1}, {"0123", 0, 1}, {"3123", 123, 4}, {"1999", 9, 2},
                   {"=0000000000042", 42, 14}, {"9123456789", 123456789, 10}};
    for (auto& n : numbers) {
        std::string text = n.field;
        char* cursor = text.data();
        EXPECT_EQ(read_counted_number(cursor, text.data() + text.size()), n.value) << n.field;
        EXPECT_EQ(cursor - text.data(), n.advance) << n.field;
    }
    for (const char* field : {"15hello", "B5hello"}) {  // both classes read alike
        std::string text = field;
        char* cursor = text.data();
        EXPECT_EQ(read_section_length(cursor, text.data() + text.size()), 5);
        EXPECT_EQ(std::string(cursor, 5), "hello");  // left on the payload, nothing decoded
    }
    std::string empty = "A";
    char* cursor = empty.data();
    EXPECT_EQ(read_section_length(cursor, empty.data() + 1), 0);
    EXPECT_EQ(cursor, empty.data() + 1);
    std::string format = "K%d tail";
    cursor = format.data();
    EXPECT_EQ(raised_by([&] { read_section_length(cursor, format.data() + 3); }).message, "フォーマット不正(K%d)");
}

struct TextCase {
    const char* field;
    std::string payload;
    std::ptrdiff_t advance;
};

TEST_F(FieldCodec, CountedTextMovesOrDecodesThePayloadInPlace)
{
    const TextCase cases[] = {
        {"10", "", 2},
        {"0", "", 1},
        {"A", "", 1},
        {"13abc", "abc", 5},
        {"13abcdef", "abc", 5},
        {"B5a%20b", "a b", 7},
        {"B5a%zzb", "a%zzb", 7},
        {"B5a%41b", "aAb", 7},
        {"B3x%4", "x%4", 5},
        {"B4%41%", "A%", 6},
        {"B3%00", std::string(1, '\0'), 5},  // the lenient decoder writes a NUL like any byte
        {"B3%e3", "\xE3", 5},
        {"B4a%E3", "a\xE3", 6},  // a character cut after its lead byte keeps only that byte
        {"B7a%E3%81", "a\xE3\x81", 9},
        {"B6a%E3%8", "a\xE3%8", 8},
    };
    for (const TextCase& c : cases) {
        std::string text = c.field;
        char* cursor = text.data();
        int32_t length = -1;
        char* payload = read_counted_text(cursor, text.data() + c.advance, &length);
        EXPECT_EQ(payload, text.data()) << c.field;
        EXPECT_EQ(std::string(payload, length), c.payload) << c.field;
        EXPECT_EQ(payload[length], 0) << c.field;
        EXPECT_EQ(cursor - text.data(), c.advance) << c.field;
    }
}

TEST_F(FieldCodec, CountedNameDecodesStrictly)
{
    const TextCase cases[] = {
        {"14name", "name", 6},
        {"B6%41%42", "AB", 8},
        {"B3%00", "%00", 5},      // a NUL escape stays as its three characters
        {"B5a%00b", "a%00b", 7},
        {"B4ab%4", "ab%4", 6},    // too near the end to be an escape
        {"B5a%41%", "aA%", 7},
        {"B4plain", "plai", 6},   // no '%': its own bytes and its own length
        {"B4a%E3", "a\xE3", 6},
        {"C12%e3%81%82%41", "\xE3\x81\x82" "A", 15},
    };
    for (const TextCase& c : cases) {
        std::string text = c.field;
        char* cursor = text.data();
        char* name = nullptr;
        uint32_t hash = 0;
        int32_t length = read_counted_name(cursor, text.data() + text.size(), &name, &hash);
        EXPECT_EQ(name, text.data()) << c.field;
        EXPECT_EQ(std::string(name, length), c.payload) << c.field;
        EXPECT_EQ(name[length], 0) << c.field;
        EXPECT_EQ(hash, name_hash24(c.payload.data(), static_cast<int32_t>(c.payload.size()))) << c.field;
        EXPECT_EQ(cursor - text.data(), c.advance) << c.field;
    }
    for (const char* bad : {"B3%4G", "B5ab%G1", "B6%41%x1"}) {
        std::string text = bad;
        char* cursor = text.data();
        char* name;
        uint32_t hash;
        Raised e = raised_by([&] { read_counted_name(cursor, text.data() + text.size(), &name, &hash); });
        EXPECT_EQ(e.code, 1510) << bad;
        EXPECT_EQ(e.message, "デコード文字不正") << bad;
        EXPECT_EQ(cursor, text.data()) << bad;
    }
}

TEST_F(FieldCodec, FieldValuesOfEveryKind)
{
    int32_t last = -1;
    auto read = [&](std::string text, std::ptrdiff_t* advance = nullptr) {
        char* cursor = text.data();
        ValueHandle value = read_field_value(cursor, text.data() + text.size(), last, nullptr, nullptr);
        if (advance)
            *advance = cursor - text.data();
        return value;
    };
    std::ptrdiff_t advance;
    ValueHandle v = read("Q123rest", &advance);
    EXPECT_EQ(value_type(v), TYPE_INTEGER);
    EXPECT_EQ(integer_value(v), 123);
    EXPECT_EQ(ref_count(v), 1);
    EXPECT_EQ(advance, 4);
    EXPECT_EQ(integer_value(read("N", &advance)), 0);
    EXPECT_EQ(advance, 1);
    EXPECT_EQ(integer_value(read("X2147483648")), INT32_MIN);

    v = read("b31.5x", &advance);
    EXPECT_EQ(value_type(v), TYPE_DOUBLE);
    EXPECT_EQ(double_value(v), 1.5);
    EXPECT_EQ(ref_count(v), 1);
    EXPECT_EQ(advance, 5);
    EXPECT_EQ(double_value(read("b2-0")), 0.0);
    EXPECT_EQ(double_value(read("b51e300")), 1e300);
    EXPECT_EQ(double_value(read("a")), 0.0);  // an empty number text is 0

    v = read("13abc", &advance);
    EXPECT_EQ(value_type(v), TYPE_STRING);
    EXPECT_EQ(std::string(string_text(v), string_length(v)), "abc");
    EXPECT_EQ(ref_count(v), 1);
    v = read("B5a%20b");
    EXPECT_EQ(std::string(string_text(v), string_length(v)), "a b");
    v = read("18^A00000x");  // not the reference form: an ordinary String
    EXPECT_EQ(std::string(string_text(v), string_length(v)), "^A00000x");
    v = read("17^A00007");
    EXPECT_EQ(std::string(string_text(v), string_length(v)), "^A00007");

    struct {
        const char* field;
        int code;
        const char* message;
    } errors[] = {
        {"Q-23", 1565, "文字列の長さ不正"}, {"b31x5", 1570, "実数不正"},        {"b3 1x", 1570, "実数不正"},
        {"p", 1560, "文字列の長さ不正"},    {"18^A000007", 1575, "テンポラリ名不正"},
    };
    for (auto& e : errors) {
        Raised r = raised_by([&] { read(e.field); });
        EXPECT_EQ(r.code, e.code) << e.field;
        EXPECT_EQ(r.message, e.message) << e.field;
    }
    std::string nul_inside("b41.5\0", 6);  // a NUL inside the number text is not a number
    EXPECT_EQ(raised_by([&] { read(nul_inside); }).code, 1570);
}

// The reference form takes the newest temporary of that number out of the list.
TEST_F(FieldCodec, ReferenceFormTakesTheNewestTemporary)
{
    int32_t numbers[8] = {7, 3, 7, 9};
    ValueHandle values[8];
    for (int i = 0; i < 4; i++)
        values[i] = add_ref(make_integer(100 + i));
    int32_t last = 3;
    const ValueHandle original[4] = {values[0], values[1], values[2], values[3]};
    auto read = [&](std::string text) {
        char* cursor = text.data();
        ValueHandle value = read_field_value(cursor, text.data() + text.size(), last, numbers, values);
        EXPECT_EQ(cursor, text.data() + text.size());
        return value;
    };
    ValueHandle v = read("18^A000007");
    EXPECT_EQ(v, original[2]);
    EXPECT_EQ(integer_value(v), 102);
    EXPECT_EQ(ref_count(v), 2);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(numbers[2], 9);  // later entries move down
    EXPECT_EQ(integer_value(values[2]), 103);
    EXPECT_EQ(integer_value(read("18^H000007")), 100);  // the second byte is not looked at
    EXPECT_EQ(last, 1);
    Raised e = raised_by([&] { read("18^A000007"); });
    EXPECT_EQ(e.code, 1575);
    EXPECT_EQ(e.message, "テンポラリ名不正");
    EXPECT_EQ(last, 1);
    EXPECT_EQ(integer_value(read("18^x000009")), 103);
    EXPECT_EQ(integer_value(read("18^A000003")), 101);
    EXPECT_EQ(last, -1);
    // An encoded field is never a reference.
    v = read("B8^A000003");
    EXPECT_EQ(value_type(v), TYPE_STRING);
}

TEST_F(FieldCodec, SafeSetIsDigitsLettersAndEighteenMarks)
{
    std::string safe;
    for (int c = 0; c < 256; c++)
        if (FIELD_SAFE_SET[c])
            safe += static_cast<char>(c);
    EXPECT_EQ(safe, "#$&'()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(std::strlen(FIELD_SAFE_PUNCTUATION), 18u);
}

struct EncodeCase {
    std::string text;
    std::string field;
};

std::vector<EncodeCase> encode_cases()
{
    std::string safe200(200, 'x');
    std::string blank200 = safe200;
    blank200[100] = ' ';
    return {
        {"", "10"},
        {"NG", "12NG"},
        {"a b", "B5a%20b"},
        {"abc", "13abc"},
        {"100%!~\"", "C15100%25%21%7E%22"},
        {"\x01\x7F\x80\xFF", "C12%01%7F%80%FF"},
        {"\xE3\x81\x82", "B9%E3%81%82"},
        {";,/?:@&=+$-_.*'()#", "218;,/?:@&=+$-_.*'()#"},
        {safe200, "3200" + safe200},
        {blank200, "D202" + std::string(100, 'x') + "%20" + std::string(99, 'x')},
    };
}

TEST_F(FieldCodec, EncodeTextField)
{
    for (const EncodeCase& c : encode_cases()) {
        char stack[4096];
        TextBuilder out(stack, sizeof stack);
        int32_t length = encode_text_field(c.text.c_str(), out);
        EXPECT_EQ(std::string(out.text, length), c.field);
        EXPECT_EQ(out.used, length);
        EXPECT_EQ(out.text[length], 0);
        EXPECT_EQ(out.owned, 0);
    }
}

// A buffer that is too small is replaced by capacity + L + d + 10 bytes, contents dropped;
// an exact fit stays in place.
TEST_F(FieldCodec, EncodeTextFieldGrowsItsBuffer)
{
    char stack[16];
    TextBuilder out(stack, sizeof stack);
    EXPECT_EQ(encode_text_field("0123456789", out), 13);  // 16 - 2 - 10 - 4 = 0: replaced
    EXPECT_EQ(out.owned, 1);
    EXPECT_EQ(out.capacity, 16 + 10 + 2 + 10);
    EXPECT_EQ(std::string(out.text), "2100123456789");
    char fits[17];
    TextBuilder exact(fits, sizeof fits);
    EXPECT_EQ(encode_text_field("0123456789", exact), 13);
    EXPECT_EQ(exact.owned, 0);

    std::string blanks(3000, ' ');  // more escapes than the automatic list holds
    EXPECT_EQ(encode_text_field(blanks.c_str(), out), 1 + 4 + 9000);
    std::string expected = "E9000";
    for (int i = 0; i < 3000; i++)
        expected += "%20";
    EXPECT_TRUE(std::string(out.text, out.used) == expected);
}

TEST_F(FieldCodec, EncodeFieldInPlace)
{
    for (const EncodeCase& c : encode_cases()) {
        char buffer[1024];
        std::memset(buffer, '#', sizeof buffer);
        char* start = nullptr;
        int32_t length = encode_field_in_place(c.text.c_str(), static_cast<int32_t>(c.text.size()) + 5, buffer,
                                               sizeof buffer, &start);
        EXPECT_EQ(std::string(start, length), c.field);
        EXPECT_EQ(start[length], 0);
        // The digits end at offset 9 and the payload starts at 10.
        std::ptrdiff_t header = buffer + 10 - start;
        EXPECT_EQ(std::string(buffer + 10), c.field.substr(static_cast<size_t>(header)));
    }
    char buffer[64];
    char* start;
    EXPECT_EQ(encode_field_in_place("abcdef", 3, buffer, sizeof buffer, &start), 5);  // at most n bytes
    EXPECT_EQ(std::string(start), "13abc");
    EXPECT_EQ(encode_field_in_place("ab\0cd", 5, buffer, sizeof buffer, &start), 4);  // stops at a NUL
    EXPECT_EQ(std::string(start), "12ab");
}

// Exact fits work and one byte less raises 1585, for a plain run and for an escape; the buffer
// is a heap block of exactly its capacity so a write past it would show.
TEST_F(FieldCodec, EncodeFieldInPlaceRefusesWhatDoesNotFit)
{
    struct {
        const char* text;
        int32_t fits;  // the smallest capacity that holds the payload and its NUL
    } cases[] = {{"abcdef", 17}, {"ab cd", 18}, {"abcd ", 18}, {" ", 14}, {"", 11}};
    for (auto& c : cases) {
        for (int32_t capacity = 0; capacity <= c.fits + 2; capacity++) {
            std::unique_ptr<char[]> buffer(new char[capacity]);
            char* start = nullptr;
            int32_t n = static_cast<int32_t>(std::strlen(c.text));
            if (capacity >= c.fits) {
                int32_t length = encode_field_in_place(c.text, n, buffer.get(), capacity, &start);
                EXPECT_EQ(start + length, buffer.get() + c.fits - 1) << c.text << " " << capacity;
                continue;
            }
            Raised e = raised_by([&] { encode_field_in_place(c.text, n, buffer.get(), capacity, &start); });
            EXPECT_EQ(e.code, 1585) << c.text << " " << capacity;
            EXPECT_EQ(e.message, "Encodeバッファーの容量不足");
        }
    }
}

TEST_F(FieldCodec, WritePercentEscapesChecksItsRoom)
{
    const char source[] = "a\0b c";
    int32_t positions[] = {1, 3, 5};
    uint8_t bytes[] = {0, ' '};
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(write_percent_escapes(source, 2, positions, bytes, out, 2, 12), 11);
    EXPECT_EQ(std::string(out + 2), "a%00b%20c");
    EXPECT_EQ(std::string(out, 2), "##");
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(raised_by([&] { write_percent_escapes(source, 2, positions, bytes, out, 2, 11); }).code, 1585);
    EXPECT_EQ(out[2], '#');  // nothing written
}

TEST_F(FieldCodec, DecodePercentEscapesKeepsReservedAndNul)
{
    std::string text = "%3B%41%00x%2f";
    int32_t positions[] = {0, 3, 6, 10};
    char out[32];
    EXPECT_EQ(decode_percent_escapes(text.data(), 13, 4, positions, out, ";/"), 11);
    EXPECT_EQ(std::string(out), "%3BA%00x%2f");
    EXPECT_EQ(decode_percent_escapes(text.data(), 13, 4, positions, out, ""), 7);
    EXPECT_EQ(std::string(out), ";A%00x/");
    int32_t bad[] = {10, 12};
    EXPECT_EQ(raised_by([&] { decode_percent_escapes(text.data(), 13, 2, bad, out, ""); }).code, 1515);
    int32_t not_hex[] = {7};
    Raised e = raised_by([&] { decode_percent_escapes(text.data(), 13, 1, not_hex, out, ""); });
    EXPECT_EQ(e.code, 1515);
    EXPECT_EQ(e.message, "デコード文字不正");
}

TEST_F(FieldCodec, LenientDecoderStopsAtItsCapacityAndRangeEnd)
{
    std::string text = "ab%41cdef";
    char out[16];
    EXPECT_EQ(decode_percent_lenient(text.data(), text.data() + text.size(), out, 4), 3);
    EXPECT_EQ(std::string(out), "abA");
    EXPECT_EQ(decode_percent_lenient(text.data(), text.data() + 4, out, 16), 4);  // "%4" at the range end
    EXPECT_EQ(std::string(out), "ab%4");
    EXPECT_EQ(decode_percent_lenient(text.data(), text.data() + text.size(), out, 0), 0);
    // In place over itself.
    EXPECT_EQ(decode_percent_lenient(text.data(), text.data() + text.size(), text.data(), 10), 7);
    EXPECT_EQ(std::string(text.c_str()), "abAcdef");
}

// A character cut after its lead byte decodes to the bytes that are there and no more; the
// input is a heap block of exactly its bytes.
TEST_F(FieldCodec, TextCutAfterALeadByteKeepsOnlyThatByte)
{
    for (const char* encoded : {"a%E3", "a%e3", "%E3", "a%E3%81", "%F0%9F%98"}) {
        int32_t n = static_cast<int32_t>(std::strlen(encoded));
        std::unique_ptr<char[]> exact(new char[n]);
        std::memcpy(exact.get(), encoded, n);
        int32_t expected = n - 2 * static_cast<int32_t>(std::count(encoded, encoded + n, '%'));
        char strict[16];
        char lenient[16];
        EXPECT_EQ(decode_percent_text(exact.get(), n, strict), expected) << encoded;
        EXPECT_EQ(strict[expected], 0);
        EXPECT_EQ(decode_percent_lenient(exact.get(), exact.get() + n, lenient, sizeof lenient), expected);
        EXPECT_EQ(std::string(strict, expected), std::string(lenient, expected));
        EXPECT_GE(static_cast<uint8_t>(strict[expected - 1]), 0x80) << encoded;
    }
}

// Every byte value 1-255, alone and all together, goes through both encoders and comes back
// through both decoders; byte 0, which the NUL-terminated encoders cannot take, goes through
// the escape writer and back through the lenient decoder, while the strict one keeps "%00".
TEST_F(FieldCodec, EveryByteValueRoundTrips)
{
    std::vector<std::string> texts;
    std::string all;
    for (int b = 1; b < 256; b++) {
        texts.push_back(std::string(1, static_cast<char>(b)));
        texts.push_back("x" + std::string(1, static_cast<char>(b)) + "y");
        all += static_cast<char>(b);
    }
    texts.push_back(all);
    for (const std::string& text : texts) {
        char stack[64];
        TextBuilder out(stack, sizeof stack);
        int32_t length = encode_text_field(text.c_str(), out);
        std::string field(out.text, length);
        char in_place[1024];
        char* start;
        int32_t placed = encode_field_in_place(text.c_str(), static_cast<int32_t>(text.size()), in_place,
                                               sizeof in_place, &start);
        EXPECT_EQ(std::string(start, placed), field);

        std::string as_text = field;
        char* cursor = as_text.data();
        int32_t n;
        char* payload = read_counted_text(cursor, as_text.data() + as_text.size(), &n);
        EXPECT_EQ(std::string(payload, n), text);
        EXPECT_EQ(cursor, as_text.data() + as_text.size());

        std::string as_name = field;
        cursor = as_name.data();
        char* name;
        uint32_t hash;
        n = read_counted_name(cursor, as_name.data() + as_name.size(), &name, &hash);
        EXPECT_EQ(std::string(name, n), text);
    }
    for (int b = 0; b < 256; b++) {
        const char source[] = {'x', static_cast<char>(b)};
        int32_t positions[] = {1, 2};
        uint8_t bytes[] = {static_cast<uint8_t>(b)};
        char escaped[8];
        EXPECT_EQ(write_percent_escapes(source, 1, positions, bytes, escaped, 0, sizeof escaped), 4);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", b);
        EXPECT_EQ(std::string(escaped), std::string("x%") + hex);
        for (bool lower : {false, true}) {
            std::string encoded = escaped;
            if (lower)
                for (char& c : encoded)
                    if (c >= 'A' && c <= 'F')
                        c = static_cast<char>(c - 'A' + 'a');
            char out[8];
            EXPECT_EQ(decode_percent_lenient(encoded.data(), encoded.data() + 4, out, sizeof out), 2);
            EXPECT_EQ(std::string(out, 2), std::string(source, 2));
            int32_t strict = decode_percent_text(encoded.data(), 4, out);
            EXPECT_EQ(std::string(out, strict), b == 0 ? encoded : std::string(source, 2));
        }
    }
}

TEST_F(FieldCodec, StrictDecoderWithManyEscapes)
{
    std::string text;
    std::string expected;
    for (int i = 0; i < 5000; i++) {
        text += (i % 7 == 0) ? "%00" : "%41";
        expected += (i % 7 == 0) ? "%00" : "A";
    }
    std::vector<char> out(text.size() + 1);
    int32_t n = decode_percent_text(text.data(), static_cast<int32_t>(text.size()), out.data());
    EXPECT_EQ(std::string(out.data(), n), expected);
    n = decode_percent_text(text.data(), static_cast<int32_t>(text.size()), text.data());  // in place
    EXPECT_EQ(std::string(text.data(), n), expected);
}

}  // namespace
