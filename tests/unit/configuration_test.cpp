// Configuration lines and keys: comments, folding, raw and processed values, the limits of
// stored values, ENV, INCLUDE's table limit and the fatal errors of malformed values.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/values/errors.h"
#include "host/command_line.h"
#include "host/configuration.h"
#include "host/module_table.h"
#include "tests/unit/child_process.h"
#include "tests/unit/engine_fixture.h"

namespace {

// Feeds single lines or whole files to the configuration reader and checks what ends up in
// configuration, var_items, the module table and the environment. SetUp resets the configuration
// and creates a temporary directory, which TearDown removes. A malformed value ends the process,
// so such cases run in a child whose output is compared with the expected fatal record. The child
// starts with the parent's settings, but its own changes do not come back.
class ConfigurationTest : public EngineTest {
protected:
    std::string dir;
    void SetUp() override
    {
        EngineTest::SetUp();
        reset_configuration();
        // The request form decides whether a fatal record starts with a header; the tests that
        // pass true to fatal_output rely on the CGI form set here.
        request_form = REQUEST_FORM_CGI;
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
        char name[] = "/tmp/config-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = std::string(name) + "/";
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EngineTest::TearDown();
    }
    void apply(const std::string& text)
    {
        // The line is handed over as writable text, hence the copy. It is gone once apply returns,
        // so whatever a test reads afterwards must have been stored elsewhere.
        std::string copy = text;
        apply_configuration_line(copy.data());
    }
    void write_file(const std::string& name, const std::string& text)
    {
        // Binary mode keeps \r\n as written. The temporary stream closes at the end of the
        // statement, so the file is complete before anything reads it.
        std::ofstream(dir + name, std::ios::binary) << text;
    }
};

TEST_F(ConfigurationTest, VarTakesTheRawRestWhateverTheKeysCase)
{
    // Blanks around the key are dropped, but the value starts right after the equal sign: the
    // first item keeps its leading blank.
    apply("  var = 'a':1");
    apply("Var='a':1\r\n");
    apply("VAR='s':'x # not a comment'   ");
    ASSERT_EQ(var_items.items.size(), 3u);
    EXPECT_EQ(var_items.items[0], " 'a':1");
    EXPECT_EQ(var_items.items[1], "'a':1");
    EXPECT_EQ(var_items.items[2], "'s':'x # not a comment'");  // the line's own end is trimmed
}

struct ValueCase {
    const char* line;
    const char* log_file;
};

TEST_F(ConfigurationTest, ProcessedValuesQuotesAndComments)
{
    // Without quotes a value ends at the first # or ;, while inside quotes both are plain text and
    // the value ends at the matching quote. The other kind of quote does not close it, as in a'b.
    // A backslash that escapes a quote stays in the stored value.
    const ValueCase cases[] = {
        {"LOGFILE=\"D:\\logs\\run.log\" # main", "D:\\logs\\run.log"},
        {"LOGFILE=D:\\logs\\run.log # main", "D:\\logs\\run.log"},
        {"LOGFILE=a.log;b", "a.log"},
        {"logfile = b.log\t", "b.log"},
        {"LOGFILE='a # b;c'", "a # b;c"},
        {"LOGFILE='it\\'s' x", "it\\'s"},          // an odd run of backslashes escapes the quote
        {"LOGFILE='a\\\\' x", "a\\\\"},            // an even run does not
        {"LOGFILE=\"a'b\"", "a'b"},
        {"LOGFILE=x;y#z;w", "x"},
        {"LOGFILE=c.log\r", "c.log"},
    };
    for (const ValueCase& c : cases) {
        apply(c.line);
        EXPECT_STREQ(configuration.log_file, c.log_file) << c.line;
    }
}

TEST_F(ConfigurationTest, SkippedAndUnknownLinesChangeNothing)
{
    for (const char* line : {"# a=b", "; LOGFILE=x", "a b", "FOO=1", "=x", "", "   \t"})
        apply(line);
    apply("  # LOGFILE=y");
    // These are the values that reset_configuration left, so a line that had been taken for a
    // setting would show here.
    EXPECT_STREQ(configuration.log_file, "");
    EXPECT_TRUE(var_items.items.empty());
    EXPECT_EQ(module_count(), 0);
    EXPECT_STREQ(configuration.debug_port, "8777");
}

TEST_F(ConfigurationTest, StoredValuesAreCutToTheirRoom)
{
    // Text beyond the limit is dropped without an error: 70 characters become 64, 25 become 19,
    // 300 become 255 and 600 become 511.
    apply("TOKEN_KEY=" + std::string(70, 'k'));
    EXPECT_EQ(std::string(configuration.token_key), std::string(64, 'k'));
    apply("DEBUG_PORT=" + std::string(25, '9'));
    EXPECT_EQ(std::string(configuration.debug_port), std::string(19, '9'));
    apply("LOGFILE=" + std::string(300, 'l'));
    EXPECT_EQ(std::string(configuration.log_file), std::string(255, 'l'));
    apply("MODULE_DIR=" + std::string(600, 'm'));
    EXPECT_EQ(std::string(configuration.module_dir), std::string(511, 'm'));
}

TEST_F(ConfigurationTest, TimeIntervalReadsAnInteger)
{
    // An empty value counts as 0, a sign and quotes are accepted, and numbers outside the 32-bit
    // range are held at its nearest end: 99999999999 becomes 2147483647.
    const std::pair<const char*, int32_t> cases[] = {
        {"TIME_INTERVAL=", 0},          {"TIME_INTERVAL= -5", -5},           {"TIME_INTERVAL=+7", 7},
        {"TIME_INTERVAL='30'", 30},     {"TIME_INTERVAL=60 ; minutes", 60},  {"TIME_INTERVAL=99999999999", INT32_MAX},
        {"TIME_INTERVAL=-99999999999", INT32_MIN},
    };
    for (const auto& [line, value] : cases) {
        // No case expects 1, so a line that stored nothing cannot pass by leaving the previous
        // result in place.
        configuration.time_interval = 1;
        apply(line);
        EXPECT_EQ(configuration.time_interval, value) << line;
    }
}

TEST_F(ConfigurationTest, ModuleDirTurnsSlashesAndKeepsTheDigest)
{
    apply("MODULE_DIR=D:/mods/");
    EXPECT_STREQ(configuration.module_dir, "D:\\mods\\");
    EXPECT_EQ(configuration.module_dir_digest, "");
    // The directory does not exist here: its listing is empty, and so is the digested text.
    const char* empty_digest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    // The mark >>> separates the directory from its digest and is kept in neither of them.
    apply((std::string("MODULE_DIR=D:/mods>>>") + empty_digest).c_str());
    EXPECT_STREQ(configuration.module_dir, "D:\\mods");
    EXPECT_EQ(configuration.module_dir_digest, empty_digest);
}

TEST_F(ConfigurationTest, EnvSetsAndAppends)
{
    // Only the first equal sign after ENV= separates name and value.
    apply("ENV=SCRIPTRUN_TEST_A=1 2");
    EXPECT_STREQ(std::getenv("SCRIPTRUN_TEST_A"), "1 2");

    // The old value ends in a blank, which must be gone before the semicolon is added: "D:\x " and
    // "D:\bin" join to "D:\x;D:\bin".
    setenv("SCRIPTRUN_TEST_PATH", "D:\\x ", 1);
    apply("ENV=SCRIPTRUN_TEST_PATH+=D:\\bin");
    EXPECT_STREQ(std::getenv("SCRIPTRUN_TEST_PATH"), "D:\\x;D:\\bin");

    // With nothing to append to, no semicolon is put in front, and blanks around the new part are
    // dropped. The empty variable further down gives the same result.
    unsetenv("SCRIPTRUN_TEST_PATH");
    apply("ENV=SCRIPTRUN_TEST_PATH+=  D:\\bin ");
    EXPECT_STREQ(std::getenv("SCRIPTRUN_TEST_PATH"), "D:\\bin");

    setenv("SCRIPTRUN_TEST_PATH", "", 1);
    apply("ENV=SCRIPTRUN_TEST_PATH+=E:\\");
    EXPECT_STREQ(std::getenv("SCRIPTRUN_TEST_PATH"), "E:\\");

    apply("ENV=no equal sign");  // nothing to set
    EXPECT_EQ(std::getenv("no equal sign"), nullptr);
    // The environment belongs to the process and would carry over into later tests.
    unsetenv("SCRIPTRUN_TEST_A");
    unsetenv("SCRIPTRUN_TEST_PATH");
}

TEST_F(ConfigurationTest, IncludeFillsSlotsUpTo126)
{
    // The path is taken raw, with its leading blank.
    apply("INCLUDE= lib\\a.js");
    EXPECT_EQ(module_count(), 1);
    EXPECT_STREQ(module_path(0), " lib\\a.js");
    EXPECT_EQ(module_kind(0), MODULE_KIND_SOURCE_PATH);
    // Slot 0 is already filled, so slots 1 to 126 bring the table to 127 entries, and the next
    // INCLUDE is the one that must fail.
    for (int i = 1; i < 127; i++)
        apply("INCLUDE=m" + std::to_string(i) + ".js");
    EXPECT_EQ(module_count(), 127);
    EXPECT_STREQ(module_path(126), "m126.js");
    ChildRun run = run_in_child([&] { apply("INCLUDE=one-too-many.js"); });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, fatal_output("モジュール(.js、.jo)が多すぎます。125ファイル以下にしてください。", true));
}

TEST_F(ConfigurationTest, MalformedValuesAreFatal)
{
    // The quote that ends the second line is escaped by the backslash before it, so that string is
    // as unclosed as the first. The numbers fail on a trailing letter, on no digits at all and on
    // a sign standing alone.
    const std::pair<const char*, const char*> cases[] = {
        {"LOGFILE='a.log", "Configのフォーマット不正"},
        {"TOKEN_KEY=\"abc\\\"", "Configのフォーマット不正"},
        {"TIME_INTERVAL=10s", "configファイルのTIME_INTERVALは整数を設定してください。"},
        {"TIME_INTERVAL=ten", "configファイルのTIME_INTERVALは整数を設定してください。"},
        {"TIME_INTERVAL=-", "configファイルのTIME_INTERVALは整数を設定してください。"},
    };
    for (const auto& [line, message] : cases) {
        ChildRun run = run_in_child([&] { apply(line); });
        // A fatal error also exits with 0, so the output is what tells it from a normal end.
        EXPECT_EQ(run.exit_code, 0) << line;
        EXPECT_EQ(run.output, fatal_output(message, true)) << line;
    }
}

TEST_F(ConfigurationTest, ClientListIsNoKeyWithoutTheDebugger)
{
    apply("CLIENT=10.0.0.1");
    // Holds in both builds: the key is recognised exactly when SCRIPTRUN_DEBUGGER is not 0.
    EXPECT_EQ(configuration.client_list_given, SCRIPTRUN_DEBUGGER != 0);
}

TEST_F(ConfigurationTest, ClientListReadsAddressesAndRefusesABadOne)
{
    read_client_allow_list(" 10.0.0.1, 192.168.1.20 ,0.0.0.0");
    EXPECT_TRUE(configuration.client_list_given);
    ASSERT_EQ(configuration.client_allow_list.size(), 2u);
    EXPECT_EQ(configuration.client_allow_list[0], 0x0A000001u);
    EXPECT_EQ(configuration.client_allow_list[1], 0xC0A80114u);

    // An empty list still counts as given, which is a different state from having no list.
    reset_configuration();
    read_client_allow_list("");
    EXPECT_TRUE(configuration.client_list_given);
    EXPECT_TRUE(configuration.client_allow_list.empty());

    ChildRun run = run_in_child([] { read_client_allow_list("10.0.0.1,10.0.0"); });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, fatal_output("ClientのIPアドレス定義　不正", true));
}

TEST_F(ConfigurationTest, FileChoicePrefersTheSqliteName)
{
    // This must run while the directory is still empty; the steps below add the files one at a
    // time, the preferred name last.
    ChildRun none = run_in_child([&] { choose_configuration_file(dir); });
    EXPECT_EQ(none.exit_code, 0);
    EXPECT_EQ(none.output,
              fatal_output("qolt設定ファイル(" + dir + "sqliteQOLT.config, " + dir + "QOLT.config)が開けません", true));

    write_file("QOLT.config", "");
    EXPECT_EQ(choose_configuration_file(dir), dir + "QOLT.config");
    write_file("sqliteQOLT.config", "");
    EXPECT_EQ(choose_configuration_file(dir), dir + "sqliteQOLT.config");
}

TEST_F(ConfigurationTest, FileLinesInOrderAndLongLinesInPieces)
{
    // A line of 4095 bytes and more is read in 4095-byte pieces, each a line of its own.
    std::string long_line = "VAR=" + std::string(4091, 'x') + "LOGFILE=tail.log";
    // "VAR=" and 4091 characters make exactly 4095 bytes, so the first piece ends just before
    // LOGFILE= and the second is read as a setting. The last line has no line end and must still
    // be read.
    write_file("QOLT.config", "# comment\r\nTOKEN_KEY = 'k' ; secret\r\nVAR='a':1\r\n" + long_line +
                                  "\nINCLUDE=b.js\nVAR='b':2");
    read_configuration_file((dir + "QOLT.config").c_str());
    EXPECT_STREQ(configuration.token_key, "k");
    ASSERT_EQ(var_items.items.size(), 3u);
    EXPECT_EQ(var_items.items[0], "'a':1");
    EXPECT_EQ(var_items.items[1], std::string(4091, 'x'));
    EXPECT_EQ(var_items.items[2], "'b':2");
    EXPECT_STREQ(configuration.log_file, "tail.log");
    EXPECT_STREQ(module_path(0), "b.js");
}

TEST_F(ConfigurationTest, AnUnreadableFileIsFatal)
{
    std::string path = dir + "QOLT.config";
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);  // its status reads, its lines do not
    ChildRun run = run_in_child([&] { read_configuration_file(path.c_str()); });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, fatal_output("qolt設定ファイル(" + path + ")が開けません", true));
}

TEST_F(ConfigurationTest, FatalRecordHasNoHeaderOutsideTheCgiForm)
{
    for (RequestForm form : {REQUEST_FORM_COMMAND_LINE, REQUEST_FORM_CONSOLE}) {
        request_form = form;
        // The form and the console flag are set before the child starts, which takes both over.
        console_mode = form == REQUEST_FORM_CONSOLE;
        ChildRun run = run_in_child([&] { apply("TIME_INTERVAL=x"); });
        EXPECT_EQ(run.output, fatal_output("configファイルのTIME_INTERVALは整数を設定してください。", false));
    }
    // SetUp of this class sets request_form again but not console_mode, so the flag is put back by
    // hand.
    console_mode = 0;
}

TEST_F(ConfigurationTest, FatalErrorWritesTheJournal)
{
    std::string log = dir + "run.log";
    apply("LOGFILE=" + log);
    // The entry, 7 bytes with its line end, is made in the parent; the child that dies must still
    // bring it into the log file, between the start and end marks.
    journal_append("before\n", 7);
    ChildRun run = run_in_child([&] { apply("TIME_INTERVAL=x"); });
    EXPECT_EQ(run.exit_code, 0);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("-----  start : "), std::string::npos);
    EXPECT_NE(text.find("before\n"), std::string::npos);
    EXPECT_NE(text.find("=====  end : "), std::string::npos);
}

}  // namespace
