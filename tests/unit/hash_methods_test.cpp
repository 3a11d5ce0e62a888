// The Hash methods over compiled code: the cells each call leaves behind (none but what the
// object keeps), on normal returns and raises alike, and the references of what they hand back.
#include <cstring>
#include <string>
#include <vector>

#include "engine/run/completion.h"
#include "engine/run/evaluator.h"
#include "engine/run/scopes.h"
#include "engine/values/cell_layouts.h"
#include "tests/unit/script_fixture.h"

namespace {

std::string describe_result(ValueHandle v)
{
    switch (value_type(v)) {
    case TYPE_NAME: return "name " + std::string(name_text(v & VAR_NAME_MASK));
    case TYPE_INTEGER: return "Integer " + std::to_string(integer_value(v));
    case TYPE_STRING: return "String " + std::string(string_text(v), string_length(v));
    default: return "type " + std::to_string(value_type(v));
    }
}


using HashMethods = ScriptTest;

TEST_F(HashMethods, CallsLeaveOnlyWhatTheObjectKeeps)
{
    load("var o = {a: 'x', b: [1]};\n"
         "function visit(v, k, h) { var t = k + 'v'; return t; }\n"
         "function stop(v, k, h) { throw k + '!'; }\n"
         "function echo(x) { return x; }\n"
         "var m = {echo: echo, n: 1};\n"
         "function Maker() { this.a = [1, 2]; this.s = 'made'; }\n"
         "var g = 0;\n"
         "function drop(v, k, h) { g = 0; var t = [k, v]; }");
    enter_run_phase();
    const struct {
        const char* statement;
        const char* expected;  // "" when the statement raises
        int32_t kept;          // cells the object keeps afterwards
    } cases[] = {
        {"o.keys()", "type 10", 0},
        {"o.toString()", "String {a:\"x\",b:[1]}", 0},
        {"o.get('a')", "String x", 0},
        {"o.has('nothing')", "name false", 0},
        {"o.forEach(visit)", "name undefined", 0},
        {"o.forEach(visit, [1])", "name undefined", 0},
        {"o.forEach(stop)", "", 0},
        {"o.get(1)", "", 0},
        {"m.echo('s' + 1)", "String s1", 0},
        {"m.echo(m.n + 1)", "Integer 2", 0},
        {"(new Maker()).get('a')", "type 10", 0},
        {"(new Maker()).set('b', 'v' + 1)", "String v1", 0},
        {"(new Maker()).clear()", "name undefined", 0},
        {"o.set('c', 'new' + 1)", "String new1", 1},
        {"o.set('c', 'newer' + 1)", "String newer1", 0},
        {"o.delete('c')", "name true", -1},
        {"o.delete('c')", "name false", 0},
    };
    for (const auto& c : cases) {
        ValueHandle statement = compile_one(c.statement);
        int32_t before = live_cells();
        if (*c.expected) {
            ValueHandle result = evaluate(statement);
            EXPECT_EQ(describe_result(result), c.expected) << c.statement;
            free_if_unreferenced(result);
        } else {
            // What a catching try puts back: the frames the raise passed through.
            ScopeState saved = save_scope_state();
            int32_t depth = control_stack.depth;
            ScriptJump jump = expect_jump([&] { evaluate(statement); });
            restore_scope_state(saved);
            drop_control_frames(depth);
            ArrivedValue arrived(jump.value);
        }
        EXPECT_EQ(live_cells(), before + c.kept) << c.statement;
        EXPECT_EQ(locals.top, 0) << c.statement;
    }
    // An object that only the loop holds any more is freed once, after its last member.
    evaluate(compile_one("g = new Maker()"));
    ValueHandle loop = compile_one("g.forEach(drop)");
    int32_t before = live_cells();
    EXPECT_EQ(evaluate(loop), VALUE_UNDEFINED);
    EXPECT_EQ(live_cells(), before - 2);  // the object and its own Array; 'made' is the code's
}

TEST_F(HashMethods, ResultsCarryTheReferencesOfTheirHolders)
{
    load("var o = {a: [1]}; var v = 'held' + 1;");
    ValueHandle got = evaluate(compile_one("o.get('a')"));
    EXPECT_EQ(got, pair_value(storage_ptr(object_pairs(global("o"))), 0));
    EXPECT_EQ(ref_count(got), 1);  // the object's own, not a copy
    ValueHandle set = evaluate(compile_one("o.set('b', v)"));
    EXPECT_EQ(set, global("v"));
    EXPECT_EQ(ref_count(set), 2);  // the variable's and the object's
    evaluate(compile_one("o.clear()"));
    EXPECT_EQ(ref_count(global("v")), 1);
    EXPECT_EQ(object_count(global("o")), 0);
    EXPECT_EQ(object_capacity(global("o")), 11);  // the capacity stays
}

}  // namespace
