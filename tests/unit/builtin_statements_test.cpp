// switch and the call-like reserved words: their Operations, argument rules and errors.
#include <string>

#include "tests/unit/compiler_fixture.h"

namespace {

using BuiltinStatements = CompilerTest;

TEST_F(BuiltinStatements, CallLikeWordsBuildOneOperation)
{
    // A tree is the Operation's number followed by its operands; 123 is the assignment around a
    // call used as a value, as in x = eval(s). Optional arguments are simply absent from the tree:
    // parseInt() is accepted as a bare (178), and sendToFront takes one argument or two.
    struct Case {
        const char* source;
        const char* tree;
    } cases[] = {
        {"rows = select(db, 'q');", "(123 rows (162 db 'q'))"},
        {"selectHash(db, q);", "(163 db q)"},
        {"selectExists(db, q);", "(168 db q)"},
        {"selectInto(db, sql, a, b, c);", "(181 db sql a b c)"},
        {"execute(db, q, p);", "(166 db q p)"},
        {"record_map(db, q, t);", "(192 db q t)"},
        {"record_hash(db, q);", "(193 db q)"},
        {"sql_aggregate(db, q, a, b);", "(194 db q a b)"},
        {"db = openDb('lib', 'sqlite', 'f');", "(123 db (167 'lib' 'sqlite' 'f'))"},
        {"closeDb(db);", "(180 db)"},
        {"selectToFront(db, q, n);", "(164 db q n)"},
        {"selectHashToFront(db, q, n);", "(165 db q n)"},
        {"sendToFront('total', n);", "(169 'total' n)"},
        {"sendToFront(rows);", "(169 rows)"},
        {"sendToFront('x');", "(169 'x')"},
        {"alertToFront(m + 1);", "(191 (118 m 1))"},
        {"x = eval(s);", "(123 x (179 s))"},
        {"parseInt();", "(178)"},
        {"parseInt(s, 10);", "(178 s 10)"},
        {"parseFloat(s);", "(177 s)"},
        {"decodeURI(s); decodeURIComponent(s); encodeURI(s); encodeURIComponent(s);",
         "(173 s) (174 s) (175 s) (176 s)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compile(c.source), c.tree) << c.source;
}

TEST_F(BuiltinStatements, SwitchBuildsItsCaseTable)
{
    // The first pair of the table holds its number of pairs and the number of statements, the
    // second the default's statement index, and the rest a case value with the index where it
    // starts. Here that is 2 + 2 cases = 4 pairs and 3 statements, default at 2, and both cases at
    // 0 because they share a(). The break stays in the list as (156), and the closing 1 tells that
    // there is a default.
    EXPECT_EQ(compile("switch (x) { case 1: case 2: a(); break; default: b(); }"),
              "(170 x {4,3 0,2 1,0 2,0} {(160 a []) (156) (160 b [])} 1)");
    // Without a default the second pair is 0,0 and the closing flag is 0, so the flag is what
    // tells a missing default from one at index 0. Case 'b' starts at index 2, after f() and g(),
    // and a = 1 b = 2 splits into two statements without a semicolon.
    EXPECT_EQ(compile("switch (x) { case 'a': f(); g(); case 'b': a = 1 b = 2; }"),
              "(170 x {4,4 0,0 'a',0 'b',2} {(160 f []) (160 g []) (123 a 1) (123 b 2)} 0)");
    // The colon inside the quotes must not be taken for the end of the case label.
    EXPECT_EQ(compile("switch (x) { case 'a:b': f(); }"), "(170 x {3,1 0,0 'a:b',0} {(160 f [])} 0)");
}

// Makes n case labels that share one f(), so the size of the table depends on the number of cases
// alone.
std::string many_cases(int n)
{
    std::string text = "switch (x) {";
    for (int i = 0; i < n; i++)
        text += " case " + std::to_string(i) + ":";
    return text + " f(); }";
}

TEST_F(BuiltinStatements, Errors)
{
    // The same word can fail with different codes: eval without parentheses is 1215, but with any
    // count other than one argument 1220. redis_get and mongo_find give 1211 with or without
    // arguments. A lone sendToFront argument may be a name or a string, not x.y. In a switch, a
    // label needs one constant and a colon, at least one case must be present, and statements must
    // follow.
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"select(db);", "PARSE ERROR 1210 (t.js:1) : ステートメント不正(引数の数) 'select(db);'"},
        {"selectInto(db, sql);", "PARSE ERROR 1210 (t.js:1) : ステートメント不正(引数の数) 'selectInto(db, sql);'"},
        {"closeDb();", "PARSE ERROR 1210 (t.js:1) : ステートメント不正(引数の数) 'closeDb();'"},
        {"x = select;", "PARSE ERROR 1210 (t.js:1) : ステートメント不正(引数の数) 'select;'"},
        {"select(db, q;", "PARSE ERROR 1130 (t.js:1) : ステートメント不正 (')'なし) (db, q;"},
        {"redis_get(key);", "PARSE ERROR 1211 (t.js:1) : ステートメント不正 'redis_get(key);'"},
        {"mongo_find;", "PARSE ERROR 1211 (t.js:1) : ステートメント不正 'mongo_find;'"},
        {"eval;", "PARSE ERROR 1215 (t.js:1) : ステートメント不正 'eval;'"},
        {"eval(a, b);", "PARSE ERROR 1220 (t.js:1) : 引数の個数不正 'eval(a, b);'"},
        {"eval();", "PARSE ERROR 1220 (t.js:1) : 引数の個数不正 'eval();'"},
        {"parseInt(a, 10, 2);", "PARSE ERROR 1225 (t.js:1) : ステートメント不正 'parseInt(a, 10, 2);'"},
        {"parseInt;", "PARSE ERROR 1225 (t.js:1) : ステートメント不正 'parseInt;'"},
        {"sendToFront(x.y);", "PARSE ERROR 1230 (t.js:1) : ステートメント不正 'sendToFront(x.y);'"},
        {"sendToFront(a, b, c);", "PARSE ERROR 1230 (t.js:1) : ステートメント不正 'sendToFront(a, b, c);'"},
        {"alertToFront();", "PARSE ERROR 1235 (t.js:1) : ステートメント不正 'alertToFront();'"},
        {"switch (x) { default: b(); }", "PARSE ERROR 1160 (t.js:1) : ステートメント不正 'switch  (x) { default: b(); '"},
        {"switch (x) { case 1: }", "PARSE ERROR 1155 (t.js:1) : ステートメント不正 'switch  (x) { case 1: '"},
        {"switch (x) { case undefined: f(); }", "PARSE ERROR 1160 (t.js:1) : ステートメント不正 'switch  (x) { case undefined'"},
        {"switch (x) { case 'a' 'b': f(); }", "PARSE ERROR 1160 (t.js:1) : ステートメント不正 'switch  (x) { case 'a' 'b''"},
        {"switch (x) { case 1 f(); }", "PARSE ERROR 1160 (t.js:1) : ステートメント不正 'switch  (x) { case 1 f(); '"},
        {"switch (x) { case 1: { f(); } }", "PARSE ERROR 1140 (t.js:1) : 文字列のフォーマット不正 'f(); '"},
        {"switch x { case 1: f(); }", "PARSE ERROR 1160 (t.js:1) : ステートメント不正 'switch  x { case 1: f(); }'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compile_error(c.source), c.message) << c.source;
    // The table may have 1024 pairs, two of which are not cases, so 1022 cases just fit and one
    // more raises 1150.
    EXPECT_EQ(compile(many_cases(1022)).substr(0, 14), "(170 x {1024,1");
    std::string message = compile_error(many_cases(1023));
    // rfind with position 0 can match only at the start, which makes this a prefix test; the rest
    // of the message is left unchecked because it quotes the long source.
    EXPECT_EQ(message.rfind("PARSE ERROR 1150 (t.js:1) : switch文のcaseが多すぎます 'switch  (x) { case 0: case 1:", 0), 0u)
        << message;
}

}  // namespace
