// The database statements over the real SQLite library, with single entries of the SQLite
// table replaced to make the library report failures it rarely gives (busy, out of memory).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/run/evaluator.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/statement_list.h"
#include "engine/compile/module_compiler.h"
#include "engine/run/scopes.h"
#include "host/db/connections.h"
#include "host/db/sqlite_binding.h"
#include "tests/unit/compiler_fixture.h"

namespace {

// Runs script statements against a real SQLite file and checks the error codes, messages and
// number of open connections that follow. The engine reaches the library through the table sqlite,
// so a test can put a failing function into one entry; real keeps the genuine entries for the
// wrappers and for restoring the table. Script globals last from one load to the next within a
// test, which is how db opened by one statement serves the following ones. The genuine table must
// be back before connections are closed or rolled back.
constexpr int SQLITE_BUSY_CODE = 5;
constexpr int SQLITE_NOMEM_CODE = 7;

// Starts with null entries, being a global, and is filled by the first SetUp that finds open still
// null. It then serves the remaining tests of the process.
SqliteEntries real;

int busy_step(sqlite3_stmt*) { return SQLITE_BUSY_CODE; }
// The genuine reset runs first, so the statement really is reset and only the reported result is a
// failure.
int busy_reset(sqlite3_stmt* s) { real.reset(s); return SQLITE_BUSY_CODE; }
// The statement must really be finalized: SQLite refuses to close a connection that still has open
// statements, and the later closeDb would fail for the wrong reason.
int nomem_finalize(sqlite3_stmt* s) { real.finalize(s); return SQLITE_NOMEM_CODE; }
int nomem_bind_text(sqlite3_stmt*, int, const char*, int, void (*)(void*)) { return SQLITE_NOMEM_CODE; }
int nomem_bind_null(sqlite3_stmt*, int) { return SQLITE_NOMEM_CODE; }
const char* no_column_name(sqlite3_stmt*, int) { return nullptr; }
// Nothing is closed here, so the connection stays usable and can be closed once the genuine entry
// is back.
int busy_close(sqlite3*) { return SQLITE_BUSY_CODE; }
// The genuine open fills in db even though a failure is reported, as SQLite itself usually does,
// so the caller has a handle to release.
int nomem_open(const char* path, sqlite3** db) { real.open(path, db); return SQLITE_NOMEM_CODE; }
int busy_exec(sqlite3* db, const char* sql, int (*cb)(void*, int, char**, char**), void* arg, char** error)
{
    // Only begin and commit fail; other texts go through to the library.
    if (std::strcmp(sql, "commit") != 0 && std::strcmp(sql, "begin") != 0)
        return real.exec(db, sql, cb, arg, error);
    return SQLITE_BUSY_CODE;  // no error text, as a library may leave it
}

class DatabaseTest : public CompilerTest {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        char pattern[] = "/tmp/scriptrun-db-XXXXXX";
        folder_ = mkdtemp(pattern);
        load("var lib = '/usr/lib/x86_64-linux-gnu/libsqlite3.so.0'; var file = '" + folder_ + "/t.db';");
        // The table sqlite has its entries only after a first openDb has named the library, so one
        // connection is opened and closed before the copy is taken.
        if (real.open == nullptr) {
            load("closeDb(openDb('sqlite', lib, file));");
            real = sqlite;
        }
    }
    void TearDown() override
    {
        // The genuine entries come back first, since the rollback goes through the table, and the
        // folder is removed only after the connections have let go of the file.
        sqlite = real;
        rollback_all_connections();
        reset_locals();
        std::system(("rm -rf " + folder_).c_str());
        CompilerTest::TearDown();
    }
    void load(const std::string& source)
    {
        // compile_module needs writable text, so it works on the copy kept in sources_.
        sources_.push_back(source);
        StatementList<> statements(KEEP_STATEMENTS);  // the module's code stays for the test
        compile_module(sources_.back().data(), 0, &statements.list);
        // Evaluation starts after the whole text has compiled, so a parse error means that none of
        // its statements ran. A result that nothing refers to is freed here, while one assigned to
        // a variable stays.
        for (int32_t i = 0; i < statements.list.count; i++)
            free_if_unreferenced(evaluate(statements.list.items[i]));
    }
    int32_t integer_global(const char* name)
    {
        ValueHandle v = globals.slots[find_global(intern_text(name, static_cast<int32_t>(std::strlen(name))))].value;
        // -999 stands for any value that is not an Integer; no test expects it, so a wrong type
        // shows up as a mismatch.
        return value_type(v) == TYPE_INTEGER ? integer_value(v) : -999;
    }
    std::string folder_;
    std::vector<std::string> sources_;
};

// swap changes one entry of the global table; a lambda without captures converts to this plain
// function pointer. message_start is searched for anywhere in the message, because a position may
// come before it.
struct InjectedFailure {
    const char* what;
    void (*swap)();
    const char* statement;
    int code;
    const char* message_start;
};

// The same library failure has its own code on each path: a busy step gives 4430 in a plain
// execute but 4450 when a third argument supplies rows. Both [1] and [[1]] lead to the row path.
const InjectedFailure FAILURES[] = {
    {"step busy in execute", [] { sqlite.step = busy_step; }, "execute(db, 'insert into t values(:{1})')", 4430,
     "Sqlite:sqlite3_step("},
    {"step busy in row batches", [] { sqlite.step = busy_step; }, "execute(db, 'insert into t values(:1)', [1])", 4450,
     "Sqlite:sqlite3_step("},
    {"reset busy in execute", [] { sqlite.reset = busy_reset; }, "execute(db, 'insert into t values(:{1})')", 4435,
     "Sqlite:sqlite3_reset("},
    {"reset busy in row batches", [] { sqlite.reset = busy_reset; }, "execute(db, 'insert into t values(:1)', [[1]])",
     4455, "Sqlite:sqlite3_reset("},
    {"reset busy in a query", [] { sqlite.reset = busy_reset; }, "select(db, 'select a from t')", 4490,
     "Sqlite:sqlite3_reset("},
    {"finalize out of memory in execute", [] { sqlite.finalize = nomem_finalize; },
     "execute(db, 'insert into t values(:{1})')", 4440, "Sqlite:sqlite3_finalize("},
    {"finalize out of memory in row batches", [] { sqlite.finalize = nomem_finalize; },
     "execute(db, 'insert into t values(:1)', [1])", 4460, "Sqlite:sqlite3_finalize("},
    {"finalize out of memory in a query", [] { sqlite.finalize = nomem_finalize; }, "selectHash(db, 'select a from t')",
     4495, "Sqlite:sqlite3_finalize("},
    {"bind_text out of memory", [] { sqlite.bind_text = nomem_bind_text; }, "select(db, 'select :{1}')", 4415,
     "Sqlite:sqlite3_bind_text("},
    {"bind_null out of memory", [] { sqlite.bind_null = nomem_bind_null; }, "select(db, \"select :{''}\")", 4410,
     "Sqlite:sqlite3_bind_null("},
    {"no column name in selectHash", [] { sqlite.column_name = no_column_name; }, "selectHash(db, 'select a from t')",
     4577, "sqlite3 カラム名取得エラー("},
    {"commit busy", [] { sqlite.exec = busy_exec; }, "closeDb(db, 'commit')", 4395, "Sqlite:sqlite3_exec(commit:)"},
    {"close busy", [] { sqlite.close = busy_close; }, "closeDb(db)", 4405, "Sqlite:sqlite3_close("},
    {"open out of memory", [] { sqlite.open = nomem_open; }, "openDb('sqlite', lib, file)", 4385,
     "Sqlite:sqlite3_open("},
    {"begin busy", [] { sqlite.exec = busy_exec; }, "openDb('sqlite', lib, file)", 4390,
     "Sqlite:sqlite3_exec(begin:)"},
};

TEST_F(DatabaseTest, LibraryFailuresRaiseTheirCodesAndLeaveNothingOpen)
{
    for (const InjectedFailure& f : FAILURES) {
        SCOPED_TRACE(f.what);
        // The file outlasts the rounds, so the table may already exist. The count is taken after
        // this open and therefore includes db.
        load("var db = openDb('sqlite', lib, file); execute(db, 'create table if not exists t(a)');");
        int32_t before = open_connection_count();
        f.swap();
        ScriptJump jump = expect_jump([&] { load(f.statement); });
        // Restored before any check, because the closeDb below has to reach the genuine library.
        sqlite = real;
        ErrorFields fields = error_fields(jump.value);
        EXPECT_EQ(std::string(fields.code, fields.code_length), std::to_string(f.code));
        EXPECT_NE(raised_message(jump).find(f.message_start), std::string::npos) << raised_message(jump);
        // A closeDb that fails at commit or close also leaves its connection registered, so the
        // count is unchanged there too and a second closeDb brings it down by one.
        if (f.code == 4385 || f.code == 4390) {
            EXPECT_EQ(open_connection_count(), before);  // the failed connection is not registered
        } else {
            // The failed statement was finalized: the connection still closes cleanly.
            EXPECT_EQ(open_connection_count(), before);
            load("closeDb(db);");
            EXPECT_EQ(open_connection_count(), before - 1);
        }
        // In the two openDb cases db is still open at this point and would otherwise be counted in
        // the next round.
        rollback_all_connections();
    }
}

TEST_F(DatabaseTest, EndOfRunRollsBackEveryOpenConnection)
{
    // The table is committed through the first connection, so the rollback can only undo the
    // insert; without that commit the later select would find no table.
    load("var db = openDb('sqlite', lib, file); execute(db, 'create table t(a)'); closeDb(db, 'c');"
         "var one = openDb('sqlite', lib, file); execute(one, \"insert into t values('x')\");");
    EXPECT_EQ(open_connection_count(), 1);
    rollback_all_connections();
    EXPECT_EQ(open_connection_count(), 0);
    load("var again = openDb('sqlite', lib, file); var n = select(again, 'select count(*) from t')[0][0];");
    EXPECT_EQ(integer_global("n"), 0);
    // A rolled-back connection's value is closed for later statements.
    ScriptJump jump = expect_jump([&] { load("select(one, 'select 1');"); });
    EXPECT_NE(raised_message(jump).find("データベース接続不正"), std::string::npos);
}

TEST_F(DatabaseTest, MarkerLimitAndValuesWithoutBindText)
{
    load("var db = openDb('sqlite', lib, file);");
    // The markers bind 0 to 254 and the row holds 254, so the count is 1 only if the very last
    // marker was bound. The bracket is left open so that the refused text can add one more marker.
    std::string many = "select count(*) from (select 254 as v) where cast(v as text) in (:{0}";
    for (int i = 1; i < 255; i++)
        many += ", :{" + std::to_string(i) + "}";
    load("var n = select(db, '" + many + ")')[0][0];");
    EXPECT_EQ(integer_global("n"), 1);  // 255 markers, the last one bound to 254
    ScriptJump jump = expect_jump([&] { load("select(db, '" + many + ", :{255})');"); });
    EXPECT_NE(raised_message(jump).find("SQL文不正(バインド数不正。256以上)"), std::string::npos);
    // This asks for 256 columns, numbered 0 to 255, and is refused.
    std::string columns = "select 0";
    for (int i = 1; i < 256; i++)
        columns += ", " + std::to_string(i);
    ScriptJump wide = expect_jump([&] { load("select(db, '" + columns + "');"); });
    EXPECT_NE(raised_message(wide).find("カラム数が多すぎます(MAX 256)"), std::string::npos);
    // An array, an object and a connection have no form in which they could be bound.
    for (const char* value : {"[1]", "{a: 1}", "db"}) {
        SCOPED_TRACE(value);
        ScriptJump bad = expect_jump([&] { load(std::string("select(db, 'select :{") + value + "}');"); });
        EXPECT_NE(raised_message(bad).find("バインドするデータ型不正"), std::string::npos);
    }
}

struct SqlTextCase {
    std::string sql;
    int code;  // 0: accepted
    const char* message_part;
};

TEST_F(DatabaseTest, SqlTextsRefusedBeforeTheyReachTheLibrary)
{
    load("var db = openDb('sqlite', lib, file); var x = 1;");
    std::string long_word(201, 'w');
    std::string word_200(200, 'w');
    const std::vector<SqlTextCase> cases = {
        {"select 1 as `a:b`, \"d:e\" as f, 'g\\:h'", 0, ""},
        {"select 1::text", 4465, "Sqlite:sqlite3_prepare_v2(1:unrecognized token: \":\")"},
        {"sel 1", 4465, "Sqlite:sqlite3_prepare_v2("},  // a beginning of "select" passes as a query
        {"with q as (select 1) select * from q", 1350, "SQL文不正(関数/select)"},
        {"selects 1", 1350, "SQL文不正(関数/select)"},
        {"select :x", 0, ""},
        {"select :{x", 1130, "ステートメント不正 ('}'なし) {x"},
        {"select :{x; 2}", 1135, "ステートメント不正 ('2') in {x; 2}"},
        {"\n\n" + long_word, 1005, "(t.js:3) : 関数・変数名の長さ不正"},
        {word_200 + " 1", 1350, "関数/select"},
        {"select :" + long_word, 1005, "関数・変数名の長さ不正"},
    };
    for (const SqlTextCase& c : cases) {
        SCOPED_TRACE(c.sql);
        // The text goes in as a global value and not as a literal in the script, so its quotes,
        // backslashes and line ends arrive unchanged.
        set_global_variable(intern_text("sql", 3), make_string(c.sql.data(), static_cast<int32_t>(c.sql.size())));
        std::string statement = "var r = select(db, sql);";
        if (c.code == 0) {
            // An accepted text passes simply by not raising; its message_part is not looked at.
            load(statement);
            continue;
        }
        ScriptJump jump = expect_jump([&] { load(statement); });
        ErrorFields fields = error_fields(jump.value);
        EXPECT_EQ(std::string(fields.code, fields.code_length), std::to_string(c.code));
        EXPECT_NE(raised_message(jump).find(c.message_part), std::string::npos) << raised_message(jump);
    }
}

}  // namespace
