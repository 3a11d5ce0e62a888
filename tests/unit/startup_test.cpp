// Start-up: the program directory, the command-line forms (a web server's arguments are not
// read), the stop-point flags and the whole order up to the first catch point.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/values/control_stack.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/run/stop_points.h"
#include "engine/values/opcodes.h"
#include "host/client_address.h"
#include "host/command_line.h"
#include "host/configuration.h"
#include "host/journal.h"
#include "host/module_table.h"
#include "host/startup.h"
#include "tests/unit/child_process.h"
#include "tests/unit/engine_fixture.h"

namespace {

// An argv of texts that live as long as the object.
struct Arguments {
    // pointers refers to the buffers of texts, so texts must not change after construction, and a
    // copy of the object would still point at the original's strings.
    std::vector<std::string> texts;
    std::vector<char*> pointers;
    explicit Arguments(std::vector<std::string> list) : texts(std::move(list))
    {
        for (std::string& t : texts)
            pointers.push_back(t.data());
        // The closing null that C requires at argv[argc]. argc() counts texts and so leaves it
        // out.
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(texts.size()); }
    char** argv() { return pointers.data(); }
};

// Gives each test an empty program directory, an environment without the web server's variables
// and an empty control stack. Start-up works on process globals, so TearDown puts the request form
// and console mode back as well.
class StartupTest : public EngineTest {
protected:
    std::string dir;
    void SetUp() override
    {
        EngineTest::SetUp();
        reset_configuration();
        // These variables decide the request form and the client address, so values inherited from
        // the shell that runs the tests would change the results.
        for (const char* name : {"GATEWAY_INTERFACE", "REQUEST_METHOD", "REMOTE_ADDR", "HTTP_X_FORWARDED_FOR"})
            unsetenv(name);
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // literal.
        char name[] = "/tmp/startup-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        // The closing separator belongs to the directory: file names are appended to it directly.
        dir = std::string(name) + "/";
        // Start-up pushes its catch point on this stack, and a test below expects a depth of
        // exactly 1 afterwards.
        control_stack.depth = 0;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        for (const char* name : {"GATEWAY_INTERFACE", "REQUEST_METHOD", "REMOTE_ADDR", "HTTP_X_FORWARDED_FOR"})
            unsetenv(name);
        console_mode = 0;
        request_form = REQUEST_FORM_CGI;
        EngineTest::TearDown();
    }
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before start-up reads it.
    void write_config(const std::string& text) { std::ofstream(dir + "QOLT.config", std::ios::binary) << text; }
};

TEST(ProgramDir, UpToTheLastSeparator)
{
    // Either kind of separator ends the directory and stays part of it; a bare name gives the
    // current directory.
    EXPECT_EQ(program_dir_from_path("D:\\app\\scriptrun.exe"), "D:\\app\\");
    EXPECT_EQ(program_dir_from_path("scriptrun"), ".\\");
    EXPECT_EQ(program_dir_from_path("/opt/qolt/bin/scriptrun"), "/opt/qolt/bin/");
}

TEST(StopPointFlags, SetExactlyForTheListedOpcodes)
{
    fill_stop_point_flags();
    int set = 0;
    for (uint8_t flag : stop_point_flags)
        set += flag != 0;
    // The two loops below only sample opcodes; the total catches a flag set for one they do not
    // name.
    EXPECT_EQ(set, 94);
    for (int op : {OP_POSTFIX_INCREMENT, OP_PREFIX_DECREMENT, OP_ASSIGN, OP_BIT_XOR_ASSIGN, OP_CONDITIONAL, OP_VAR,
                   OP_CONST, OP_IF, OP_THROW, OP_BREAK, OP_RETURN, OP_CALL, OP_SELECT, OP_OPEN_DB, OP_SEND_TO_FRONT,
                   OP_RESERVED_227})
        EXPECT_TRUE(stop_point_flags[(op + 28) & 0x7F]) << op;
    // The index folds opcodes into 128 places: 227 gives 255 & 127 = 127, while 228 gives 256 &
    // 127 = 0. The two reserved opcodes check both ends of that range.
    for (int op : {OP_NO_OPERATION, OP_TYPEOF, OP_MODULO, OP_BIT_AND, OP_UNSIGNED_SHIFT_RIGHT, OP_COLON, OP_INDEX,
                   OP_COMMA, OP_BLOCK, OP_SEQUENCE, OP_POWER, OP_SELECT_EXISTS, OP_RESERVED_228})
        EXPECT_FALSE(stop_point_flags[(op + 28) & 0x7F]) << op;
}

TEST_F(StartupTest, CommandLineForms)
{
    CommandLine console;
    Arguments a({"scriptrun", "-e", "main()", "a.js", "b.js"});
    ASSERT_TRUE(read_command_line(a.argc(), a.argv(), &console));
    EXPECT_EQ(request_form, REQUEST_FORM_CONSOLE);
    EXPECT_EQ(console_mode, 1);
    EXPECT_EQ(console.entry_call, "main()");
    // positional holds indices into argv, not texts: a.js is argv[3] and b.js argv[4].
    EXPECT_EQ(console.positional, (std::vector<int>{3, 4}));

    CommandLine request;
    // Arguments that do not start with -e make this a command-line request, and console mode stays
    // off.
    Arguments r({"scriptrun", "P14f(1)", "x=1"});
    ASSERT_TRUE(read_command_line(r.argc(), r.argv(), &request));
    EXPECT_EQ(request_form, REQUEST_FORM_COMMAND_LINE);
    EXPECT_EQ(console_mode, 0);

    CommandLine cgi;
    Arguments c({"scriptrun"});
    ASSERT_TRUE(read_command_line(c.argc(), c.argv(), &cgi));
    EXPECT_EQ(request_form, REQUEST_FORM_CGI);

    std::vector<std::string> many(82, "m.js");
    many[0] = "scriptrun";
    Arguments m(many);  // 81 positional arguments
    CommandLine too_many;
    // Run in a child so that the usage line can be captured. The exit code is turned round: 0
    // means that read_command_line returned false.
    ChildRun run = run_in_child([&] { std::exit(read_command_line(m.argc(), m.argv(), &too_many) ? 1 : 0); });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "usage:scriptrun -e function_name js_file_path1 js_file_path2 ... \n");
}

TEST_F(StartupTest, UnderAWebServerTheArgumentsAreNotRead)
{
    // Either variable alone is enough to mark a web server, which is why each pass sets one and
    // unsets it again.
    for (const char* variable : {"GATEWAY_INTERFACE", "REQUEST_METHOD"}) {
        setenv(variable, "CGI/1.1", 1);
        CommandLine line;
        Arguments a({"scriptrun", "-e", "main()", "/etc/passwd"});
        // The call succeeds and takes the CGI form even with a valid console command line;
        // arguments_ignored records that something was dropped.
        ASSERT_TRUE(read_command_line(a.argc(), a.argv(), &line));
        EXPECT_EQ(request_form, REQUEST_FORM_CGI) << variable;
        EXPECT_EQ(console_mode, 0);
        EXPECT_FALSE(line.console);
        EXPECT_TRUE(line.positional.empty());
        EXPECT_TRUE(line.arguments_ignored);
        Arguments bad({"scriptrun", "-x"});  // no usage line either: the request is read
        EXPECT_TRUE(read_command_line(bad.argc(), bad.argv(), &line));
        unsetenv(variable);
    }
}

TEST_F(StartupTest, WholeOrderUpToTheFirstCatchPoint)
{
    write_config("VAR='a':1\nINCLUDE=inc.js\nTRUSTED_PROXY=10.0.0.1\nLOGFILE=run.log\n");
    setenv("REMOTE_ADDR", "10.0.0.1", 1);
    setenv("HTTP_X_FORWARDED_FOR", "6.6.6.6, 192.168.5.9", 1);
    Arguments a({"scriptrun", "-e", "main()", "a.js", "b.js"});
    StartupResult result;
    ASSERT_TRUE(run_startup_in(dir, a.argc(), a.argv(), &result));
    EXPECT_EQ(result.form, REQUEST_FORM_CONSOLE);
    EXPECT_EQ(result.entry_call, "main()");
    EXPECT_EQ(result.configuration_path, dir + "QOLT.config");
    EXPECT_EQ(program_dir, dir);
    // Command-line modules first, then the configuration's.
    EXPECT_EQ(module_count(), 3);
    EXPECT_STREQ(module_path(0), "a.js");
    EXPECT_STREQ(module_path(2), "inc.js");
    EXPECT_EQ(journal_start_stamp[0], 0);  // console mode takes no stamp
    // The first octet is the highest byte: C0 A8 05 09 is 192.168.5.9.
    EXPECT_EQ(client_address.address, 0xC0A80509u);
    // The configuration's own VAR item stays first and client_ip is appended after it.
    EXPECT_EQ(var_items.items, (std::vector<std::string>{"'a':1", "'client_ip':'192.168.5.9'"}));
    EXPECT_EQ(names.count, PREDEFINED_NAME_COUNT);
    EXPECT_TRUE(stop_point_flags[(OP_CALL + 28) & 0x7F]);
    // One frame, the catch point, is left on the stack that SetUp emptied.
    EXPECT_EQ(control_stack.depth, 1);
    EXPECT_EQ(control_stack.frames[0].kind, CONTROL_CATCH);
}

TEST_F(StartupTest, UnknownClientGivesNoClientIpAndCgiTakesTheStamp)
{
    // An empty configuration is enough to start; only a missing file is fatal, as the last test
    // shows.
    write_config("");
    setenv("REMOTE_ADDR", "fe80::1", 1);
    Arguments a({"scriptrun"});
    StartupResult result;
    ASSERT_TRUE(run_startup_in(dir, a.argc(), a.argv(), &result));
    EXPECT_EQ(result.form, REQUEST_FORM_CGI);
    // An IPv6 address is not read as a client: the address stays 0 and no client_ip item is added.
    EXPECT_EQ(client_address.address, 0u);
    EXPECT_TRUE(var_items.items.empty());
    EXPECT_EQ(std::string(journal_start_stamp).size(), 19u);  // yyyy/mm/dd hh:mm:ss
}

TEST_F(StartupTest, ConsoleWithoutModulesSaysSoAndGoesOn)
{
    write_config("");
    Arguments a({"scriptrun", "-e", "main()"});
    // The message goes to standard output, so a child captures it. Exit code 0 here stands for a
    // true result: start-up reports the missing modules and still succeeds.
    ChildRun run = run_in_child([&] {
        StartupResult result;
        std::exit(run_startup_in(dir, a.argc(), a.argv(), &result) ? 0 : 1);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "ロードするJavaScriptのモジュールが指定されていません");
}

TEST_F(StartupTest, MissingConfigurationIsFatalInEveryForm)
{
    // Nothing was written to the directory, so both candidate names are missing, and the message
    // lists them in this order.
    std::string message = "qolt設定ファイル(" + dir + "sqliteQOLT.config, " + dir + "QOLT.config)が開けません";
    // The flag says whether the output starts with a response header: true only for the CGI form,
    // which has no arguments.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"scriptrun"}, true},
        {{"scriptrun", "P14f(1)"}, false},
        {{"scriptrun", "-e", "f()", "a.js"}, false},
    };
    for (const auto& [list, header] : cases) {
        Arguments a(list);
        ChildRun run = run_in_child([&] {
            StartupResult result;
            run_startup_in(dir, a.argc(), a.argv(), &result);
        });
        // Even this fatal end leaves exit code 0, so a caller has to read the output to notice the
        // failure.
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.output, fatal_output(message, header)) << list.size();
    }
}

}  // namespace
