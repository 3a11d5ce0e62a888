// Request records: the entry call text, module paths, data sections bound as globals, the
// echoed token pair, the journal file name, and the refusal of malformed records.
#include <string>

#include "engine/values/cell_layouts.h"
#include "engine/values/global_variables.h"
#include "host/configuration.h"
#include "host/module_loader.h"
#include "host/request_reader.h"
#include "tests/unit/engine_fixture.h"

namespace {

// Builds request texts from small encoders, feeds them to read_request_records and checks what the
// reader leaves in global state: the entry call, the module table, the global variables, the token
// pair and the journal path. The encoders nest: a number carries its digit count, a text carries
// its length as such a number, and a section carries an item count and the byte length of its
// body. The fixture resets most of that state before each test, while several reads inside one
// test build on each other. Malformed records are expected to raise, except for journal names,
// which are ignored without an error.
std::string digits_field(int64_t n)
{
    std::string d = std::to_string(n);
    // The leading character is the number of characters that follow: 11 becomes "211", and -12
    // becomes "3-12" with the sign counted. One digit has to hold that count, so n may have at
    // most nine characters.
    return std::string(1, static_cast<char>('0' + d.size())) + d;
}
// The length counts bytes: "main()" becomes "16main()", one digit, length 6, then the text. An
// empty text is "10".
std::string ct(const std::string& text) { return digits_field(static_cast<int64_t>(text.size())) + text; }
std::string section(char letter, int n, const std::string& body)
{
    return std::string(1, letter) + digits_field(n) + digits_field(static_cast<int64_t>(body.size())) + body;
}

class RequestReader : public EngineTest {
protected:
    // The request points into this string, so it is a member and lives on after read() returns.
    std::string text;
    void SetUp() override
    {
        EngineTest::SetUp();
        // Globals, configuration and the entry call outlive a test, so leftovers of an earlier one
        // could satisfy a later expectation.
        reset_globals();
        reset_configuration();
        entry_call_text = nullptr;
        entry_call_length = -1;
        token_echo = TokenEcho{};
        modules_loaded = false;
    }
    void read(const std::string& body)
    {
        text = body;
        request = {text.data(), static_cast<int32_t>(text.size())};
        read_request_records();
    }
    ValueHandle global(const char* name)
    {
        int32_t slot = find_global(intern_text(name, static_cast<int32_t>(strlen(name))));
        // An unbound name gives 0xFFFFFFFF, so a test can tell it from a bound value.
        return slot < 0 ? 0xFFFFFFFF : globals.slots[slot].value;
    }
    std::string error_of(const std::string& body)
    {
        ScriptJump jump = expect_jump([&] { read(body); });
        return raised_message(jump);
    }
};

TEST_F(RequestReader, EntryCallTextAndIgnoredRecords)
{
    // Line breaks between records are skipped, the T, E and L records leave the entry call alone,
    // and the second P replaces the first, so "main()" remains and not "f(1)".
    read("\nP14f(1)T3123P16main()\nE10L");
    EXPECT_EQ(std::string(entry_call_text, entry_call_length), "main()");
    // 256 bytes is one more than the limit named in the message.
    std::string long_call(256, 'f');
    EXPECT_EQ(error_of("P" + ct(long_call)), "EVAL ERROR 1740 ((null):0:0) : TOP関数が長すぎます(255Byte以下)");
    EXPECT_EQ(error_of("E" + ct(long_call)).substr(0, 15), "EVAL ERROR 1745");
    // Only the line feed is skipped between records; a carriage return counts as an unknown record
    // type.
    EXPECT_EQ(error_of("\r"), "EVAL ERROR 1750 ((null):0:0) : データの型不正(Hash, Array, Variable でない).");
}

TEST_F(RequestReader, ModulePathsAndTheirKinds)
{
    // Both paths are packed into one body, each with its length in front. The slash is stored as a
    // backslash, and the extension decides the kind regardless of case: .JS is source, .jo an
    // image.
    std::string paths = digits_field(11) + "lib/Util.JS" + digits_field(4) + "a.jo";
    read("M" + digits_field(2) + digits_field(static_cast<int64_t>(paths.size())) + paths);
    EXPECT_STREQ(module_path(0), "lib\\Util.JS");
    EXPECT_EQ(module_kind(0), MODULE_KIND_REQUEST_SOURCE);
    EXPECT_EQ(module_kind(1), MODULE_KIND_REQUEST_IMAGE);
    const struct {
        const char* path;
        const char* error;
    } refused[] = {
        {"a.txt", "1170"}, {"a", "1170"}, {"a.jx", "1175"}, {"../up.js", "1170"}, {"x/../../up.js", "1170"},
        {"/etc/x.js", "1170"}, {"C:x.js", "1170"}, {"\\\\host\\x.js", "1170"},
    };
    for (auto& r : refused) {
        // Each refused path starts with an empty table, so paths from earlier reads play no part.
        clear_module_table();
        std::string one = digits_field(static_cast<int64_t>(strlen(r.path))) + r.path;
        std::string message = error_of("M11" + digits_field(static_cast<int64_t>(one.size())) + one);
        // The head "PARSE ERROR " has 12 characters and the code 4, which makes 16. An extension
        // that starts like a known one, as in a.jx, has its own code 1175.
        EXPECT_EQ(message.substr(0, 16), std::string("PARSE ERROR ") + r.error) << r.path;
        EXPECT_NE(message.find("モジュール名不正"), std::string::npos) << r.path;
    }
}

TEST_F(RequestReader, DataSectionsBecomeGlobals)
{
    // An integer is a digits field itself, so c with "11" is 1.
    std::string ints = ct("a") + "3-12" + ct("b") + "2+7" + ct("c") + "11";
    // A double is a text with its length in front. The bare "0" of e announces no characters at
    // all and is read as 0.0.
    std::string numbers = ct("d") + digits_field(4) + "2.25" + ct("e") + "0";
    // The B stands where the digit count would be and marks a percent-encoded text. Its length 5
    // counts the encoded bytes a%20b, which become the three characters "a b".
    std::string strings = ct("s") + "B5a%20b";
    read(section('I', 3, ints) + section('D', 2, numbers) + section('S', 1, strings));
    EXPECT_EQ(integer_value(global("a")), -12);
    EXPECT_EQ(integer_value(global("b")), 7);
    EXPECT_EQ(integer_value(global("c")), 1);
    EXPECT_EQ(double_value(global("d")), 2.25);
    EXPECT_EQ(double_value(global("e")), 0.0);
    EXPECT_STREQ(string_text(global("s")), "a b");
    // Only the global holds the string, so replacing or clearing the global can release it.
    EXPECT_EQ(ref_count(global("s")), 1);
    read(section('I', 1, ct("a") + "15"));  // a later section replaces the value
    EXPECT_EQ(integer_value(global("a")), 5);
    // Three different refusals: ';' is no digit count (1550), "x1" is no integer (1555), and "12x"
    // is no double (1700).
    EXPECT_EQ(error_of(section('I', 1, ct("a") + ";5")).substr(0, 15), "EVAL ERROR 1550");
    EXPECT_EQ(error_of(section('I', 1, ct("a") + "2x1")).substr(0, 15), "EVAL ERROR 1555");
    EXPECT_EQ(error_of(section('D', 1, ct("d") + digits_field(3) + "12x")).substr(0, 15), "EVAL ERROR 1700");
}

TEST_F(RequestReader, ObjectSectionWithATemporary)
{
    // An Array temporary ^A000001 holding 1 and "x", then an Object global whose member m is it.
    std::string body = "a" + digits_field(2) + ct("^A000001") + "O1" + ct("x") +
                       "H" + digits_field(1) + ct("h") + ct("m") + ct("^A000001") +
                       "I" + digits_field(1) + ct("k") + "O5" + ct("v");
    // The count 3 covers the temporary as well as the two globals, and the temporary must come
    // before the object that names it.
    read(section('A', 3, body));
    ValueHandle h = global("h");
    ASSERT_EQ(value_type(h), TYPE_OBJECT);
    const uint8_t* pair = storage_ptr(object_pairs(h));
    EXPECT_STREQ(name_text(pair_key(pair, 0)), "m");
    ValueHandle array = pair_value(pair, 0);
    ASSERT_EQ(value_type(array), TYPE_ARRAY);
    EXPECT_EQ(array_count(array), 2);
    // A count of 1 means the object's member is the only holder: the temporary name keeps no
    // reference once the section is read.
    EXPECT_EQ(ref_count(array), 1);
    ValueHandle keyed = global("k");
    ASSERT_EQ(value_type(keyed), TYPE_KEYED);
    EXPECT_EQ(load_u32(storage_ptr(keyed_pairs(keyed))), make_index_key(5));  // key 5 as an index key
    EXPECT_EQ(error_of(section('A', 1, "a" + digits_field(0) + ct("^A000000"))).substr(0, 15), "EVAL ERROR 1705");
    // No temporary ^A000009 was defined, so the reference to it is refused.
    EXPECT_EQ(error_of(section('A', 1, "H" + digits_field(1) + ct("h") + ct("m") + ct("^A000009"))).substr(0, 15),
              "EVAL ERROR 1575");
}

TEST_F(RequestReader, FieldsThatRunPastTheirTextAreRefused)
{
    std::string full = section('S', 1, ct("s") + ct("value"));
    // Cuts the 16-byte record at every place from 1 to 15, so it breaks once inside each field.
    // Cut 0 is left out because it would leave no record.
    for (size_t cut = 1; cut < full.size(); cut++) {
        std::string part = full.substr(0, cut);
        ScriptJump jump = expect_jump([&] { read(part); });
        EXPECT_NE(raised_message(jump).find("EVAL ERROR 15"), std::string::npos) << cut;
    }
    // A value longer than its section is refused though the request goes on behind it.
    std::string inner = ct("s") + "19";
    EXPECT_NE(error_of("S" + digits_field(1) + digits_field(static_cast<int64_t>(inner.size())) + inner + "abcdefghij")
                  .find("文字列の長さ不正"),
              std::string::npos);
}

TEST_F(RequestReader, TokenEchoAndJournalName)
{
    std::strcpy(configuration.log_file, "logs\\run.log");
    // Q carries two texts, the key and the digest. The l record swaps the file name and keeps the
    // directory of LOGFILE.
    read("Q" + ct("key1") + ct("digest") + "l" + ct("other.log"));
    EXPECT_EQ(token_echo.key, "key1");
    EXPECT_EQ(token_echo.digest, "digest");
    EXPECT_STREQ(configuration.log_file, "logs\\other.log");
    // The configuration is not reset in this loop, so a name that was wrongly accepted would also
    // show in the rows after it.
    for (const char* bad : {"../x.log", "a\\b.log", "c:x.log", "/tmp/x.log", "sub/x.log"}) {
        read("l" + ct(bad));
        EXPECT_STREQ(configuration.log_file, "logs\\other.log") << bad;
    }
}

// The l record names a journal file and nothing else: the names it may not give leave the
// journal in LOGFILE.
TEST_F(RequestReader, JournalNamesThatAreIgnored)
{
    // A name must end in the extension of LOGFILE, matched by case, or in .log when LOGFILE has
    // none. It may not start with a dot or hold a separator, colon, blank or percent sign. The
    // rows with run.config matter most: there QOLT.config has the right extension, so only the
    // check of the name itself can refuse it, and that one ignores case. A LOGFILE without a
    // directory stays as it is.
    const struct {
        const char* log_file;
        const char* name;
        const char* journal;
    } cases[] = {
        {".\\run.log", "other.log", ".\\other.log"},
        {".\\run.log", "Day_2024-01-02.v2.log", ".\\Day_2024-01-02.v2.log"},
        {".\\run.log", "..", ".\\run.log"},
        {".\\run.log", ".", ".\\run.log"},
        {".\\run.log", "sqliteQOLT.config", ".\\run.log"},
        {".\\run.log", "QOLT.config", ".\\run.log"},
        {".\\run.config", "QOLT.config", ".\\run.config"},
        {".\\run.config", "SQLITEqolt.CONFIG", ".\\run.config"},
        {".\\run.config", "other.config", ".\\other.config"},
        {".\\run.log", ".hidden.log", ".\\run.log"},
        {".\\run.log", ".log", ".\\run.log"},
        {".\\run.log", "a/b.log", ".\\run.log"},
        {".\\run.log", "a\\b.log", ".\\run.log"},
        {".\\run.log", "..\\x.log", ".\\run.log"},
        {".\\run.log", "c:x.log", ".\\run.log"},
        {".\\run.log", "x.log.bak", ".\\run.log"},
        {".\\run.log", "x.txt", ".\\run.log"},
        {".\\run.log", "x.LOG", ".\\run.log"},
        {".\\run.log", "x log.log", ".\\run.log"},
        {".\\run.log", "x%00.log", ".\\run.log"},
        {"logs/journal", "other.log", "logs/other.log"},
        {"logs/journal", "other", "logs/journal"},
        {"run.log", "other.log", "run.log"},
    };
    for (const auto& c : cases) {
        reset_configuration();
        std::strcpy(configuration.log_file, c.log_file);
        read("l" + ct(c.name));
        EXPECT_STREQ(configuration.log_file, c.journal) << c.log_file << " " << c.name;
    }
    // Percent-encoded fields are read decoded: a NUL or a '/' inside stays refused.
    for (const char* field : {"B8x%00.log", "B9a%2Fb.log", "B9a%2fb.log"}) {
        // Set again before each field, so each one is judged against the same starting path.
        std::strcpy(configuration.log_file, ".\\run.log");
        read(std::string("l") + field);
        EXPECT_STREQ(configuration.log_file, ".\\run.log") << field;
    }
    std::strcpy(configuration.log_file, ".\\run.log");
    // %41 decodes to 'A', which shows that a percent-encoded name is accepted when its decoded
    // form is.
    read("lB8x%41.log");
    EXPECT_STREQ(configuration.log_file, ".\\xA.log");
    // A name that would make the path longer than LOGFILE may be is not cut: it is ignored.
    std::string dir(240, 'd');
    std::string log = dir + "/run.log";
    std::strcpy(configuration.log_file, log.c_str());
    read("l" + ct(std::string(20, 'x') + ".log"));
    EXPECT_EQ(configuration.log_file, log);
}

TEST_F(RequestReader, CommandLineVariables)
{
    // Entries are split at ';' and blanks around names and values are dropped. Values stay
    // strings, so x is "1" and not a number, and z has no '=' and is not bound.
    bind_command_line_variables("x = 1 ; y=2;z");
    EXPECT_STREQ(string_text(global("x")), "1");
    EXPECT_STREQ(string_text(global("y")), "2");
    EXPECT_EQ(global("z"), 0xFFFFFFFFu);
}

}  // namespace
