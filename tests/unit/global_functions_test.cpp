// The global functions and new over compiled code: what eval and new free again, the values
// that are handed back unchanged, the references of Array elements, and the guards that
// compiled source never reaches.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/run/completion.h"
#include "engine/run/scopes.h"
#include "engine/run/evaluator.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/opcodes.h"
#include "tests/unit/script_fixture.h"

namespace {

// The kind and value of a result: "Integer 42", "String text", or "type n" for other kinds.
std::string describe_result(ValueHandle v)
{
    switch (value_type(v)) {
    case TYPE_INTEGER: return "Integer " + std::to_string(integer_value(v));
    // The length is passed along with the text, so the result does not depend on a terminating
    // zero and keeps a zero byte inside the String.
    case TYPE_STRING: return "String " + std::string(string_text(v), string_length(v));
    default: return "type " + std::to_string(value_type(v));
    }
}

// Copies the error code out of the raised value by its length, so the returned string stays usable
// after the value itself is released.
std::string raised_code(const ScriptJump& jump)
{
    ErrorFields fields = error_fields(jump.value);
    return std::string(fields.code, fields.code_length);
}

using GlobalFunctions = ScriptTest;


// Runs each statement once and compares live_cells() before and after. The ways out covered are a
// normal end, a return from inside the eval code, a raised error and a throw.
TEST_F(GlobalFunctions, EvalReleasesItsCodeOnEveryWayOut)
{
    // The return inside the eval code ends the calling function too: the Array comes back, and
    // neither the 3 nor the return 0 is reached. Otherwise the fourth case would give "Integer 0".
    load("var s = 'x'; function returns_from_eval() { eval(\"if (true) return [1, 2]; 3\"); return 0; }");
    enter_run_phase();
    const struct {
        const char* statement;
        const char* expected;  // "" when the statement raises
    } cases[] = {
        {"eval(\"1; (1 + 2) * 14\")", "Integer 42"},
        {"eval(\"'literal of the eval code'\")", "String literal of the eval code"},
        {"eval(\"[1, 'two', {k: 3}]; 'last'\")", "String last"},
        {"returns_from_eval()", "type 10"},  // the Array literal of the eval code
        {"eval(\"1; undefinedFunction(); 2\")", ""},
        {"eval(\"1; throw 'out'\")", ""},
    };
    for (const auto& c : cases) {
        // Compiling makes cells of its own that stay, so it comes before the count is taken. After
        // that, a difference can come from the evaluation alone.
        ValueHandle statement = compile_one(c.statement);
        int32_t before = live_cells();
        if (*c.expected) {
            ValueHandle result = evaluate(statement);
            EXPECT_EQ(describe_result(result).substr(0, std::string(c.expected).size()), c.expected) << c.statement;
            // A count of 0 marks a temporary that nothing holds. If eval left a reference on it,
            // free_if_unreferenced would keep it and the cell count below would be one too high.
            EXPECT_EQ(ref_count(result), 0) << c.statement;
            free_if_unreferenced(result);
        } else {
            ScriptJump jump = expect_jump([&] { evaluate(statement); });
            ArrivedValue arrived(jump.value);  // released here, a raised error or a thrown value
        }
        EXPECT_EQ(live_cells(), before) << c.statement;
        // Neither the return nor the throw made inside the eval code may still be pending once the
        // statement has been left.
        EXPECT_EQ(pending_signal, 0u) << c.statement;
    }
}

// Handles are compared here, not texts: equality means that the very cell of the variable came
// back, where a copy with the same characters would fail.
TEST_F(GlobalFunctions, UnchangedStringsAreHandedBack)
{
    load("var plain = 'a/b'; var escaped = '%2F'; var empty = '';");
    EXPECT_EQ(evaluate(compile_one("encodeURI(plain)")), global("plain"));
    // "%2F" stands for a slash, which decodeURI leaves escaped because it is a reserved character,
    // so there is nothing to change.
    EXPECT_EQ(evaluate(compile_one("decodeURI(escaped)")), global("escaped"));
    EXPECT_EQ(evaluate(compile_one("decodeURIComponent(plain)")), global("plain"));
    EXPECT_EQ(evaluate(compile_one("eval(empty)")), global("empty"));
    // encodeURIComponent does escape the slash, so 'a/b' needs a new String, "a%2Fb". It is handed
    // back as a temporary with count 0.
    ValueHandle changed = evaluate(compile_one("encodeURIComponent(plain)"));
    EXPECT_NE(changed, global("plain"));
    EXPECT_EQ(describe_result(changed), "String a%2Fb");
    EXPECT_EQ(ref_count(changed), 0);
}

// Array elements are 4-byte handles, so the three arguments lie at offsets 0, 4 and 8 of the
// items.
TEST_F(GlobalFunctions, ArrayElementsHoldOneReferenceEach)
{
    load("var e = Error('m', 1); var list = [1, [2]];");
    ValueHandle array = evaluate(compile_one("Array(e, list, 'text')"));
    const uint8_t* items = storage_ptr(array_items(array));
    EXPECT_EQ(load_u32(items), global("e"));  // shared, not copied
    // The two references are the variable's and the element's.
    EXPECT_EQ(ref_count(global("e")), 2);
    // An Array argument is treated differently from the Error: the element is a new cell, and its
    // count of 1 shows that the outer Array alone holds it.
    EXPECT_NE(load_u32(items + 4), global("list"));
    EXPECT_EQ(ref_count(load_u32(items + 4)), 1);
    EXPECT_EQ(ref_count(load_u32(items + 8)), 1);
    EXPECT_EQ(ref_count(array), 0);
    // Three elements give 3 + 10 = 13.
    EXPECT_EQ(array_capacity(array), 13);  // capacity n + 10
    free_if_unreferenced(array);
    // Freeing the Array gave back the element's reference, so the count of the Error falls from 2
    // to 1 and the variable's value lives on.
    EXPECT_EQ(ref_count(global("e")), 1);
}

// The three constructors cover the fates of the new object: dropped for another result, handed
// back as a temporary, and handed back while a global already holds it.
TEST_F(GlobalFunctions, NewFreesThisUnlessItIsTheResult)
{
    // Seven returns a number, which becomes the result of new. The object made for this, and the
    // Array stored in its x, must then be freed by new itself.
    load("function Seven() { this.x = [1, 2]; return 7; }\n"
         "function Plain(a) { this.a = a; }\n"
         "var kept = 0; function Keeper() { kept = this; }");
    enter_run_phase();
    ValueHandle seven = compile_one("new Seven()");
    int32_t before = live_cells();
    ValueHandle result = evaluate(seven);
    EXPECT_EQ(describe_result(result), "Integer 7");
    free_if_unreferenced(result);
    EXPECT_EQ(live_cells(), before);

    ValueHandle plain = compile_one("new Plain('v')");
    before = live_cells();
    result = evaluate(plain);
    ASSERT_EQ(value_type(result), TYPE_OBJECT);
    EXPECT_EQ(ref_count(result), 0);
    // Class names are kept as name ids. Interning "Plain" again yields the id it already has, so
    // comparing the numbers is enough.
    EXPECT_EQ(object_class_name(result), intern_text("Plain", 5));
    free_if_unreferenced(result);
    EXPECT_EQ(live_cells(), before);

    // The result is not freed here: it is the same cell as kept, and its one reference belongs to
    // that variable.
    result = evaluate(compile_one("new Keeper()"));
    EXPECT_EQ(result, global("kept"));
    EXPECT_EQ(ref_count(result), 1);  // the global's reference only
}

// The Operations are assembled by hand with operands that fail the handlers' checks, and each must
// raise its own code and message.
TEST_F(GlobalFunctions, GuardsOfTheHandlers)
{
    ValueHandle two[2] = {make_integer(1), make_integer(2)};
    uint8_t* words;
    // An argument list begins with its count, so one word holding 0 is a complete list without
    // arguments.
    StorageHandle no_arguments = alloc_storage(4, &words);
    store_i32(words, 0);
    ValueHandle member = make_operation(OP_MEMBER, 2, two, 0);
    // The operands of new are the thing to construct and the argument list. Here the first is a
    // member Operation, which the handler refuses.
    ValueHandle new_member[2] = {member, no_arguments};
    const struct {
        ValueHandle operation;
        const char* code;
        std::string message;
    } cases[] = {
        {make_operation(OP_INTEGER, 2, two, 0), "2375", "引数の個数不正"},
        {make_operation(OP_FLOAT, 2, two, 0), "2380", "引数の個数不正"},
        {make_operation(OP_ERROR, 0, nullptr, 0), "2360", "例外ステートメント不正"},
        {make_operation(OP_EXCEPTION, 0, nullptr, 0), "2360", "例外ステートメント不正"},
        {make_operation(OP_NEW, 2, new_member, 0), "2365", "newステートメント不正"},
    };
    for (const auto& c : cases) {
        ScriptJump jump = expect_jump([&] { evaluate(c.operation); });
        EXPECT_EQ(raised_code(jump), c.code);
        std::string message = raised_message(jump);
        // Compares the tail of the message, since other text may precede it. The min keeps the
        // start at 0 when the message is shorter than expected: with 5 bytes against 21, the
        // subtraction would wrap and substr would throw instead of the comparison failing.
        EXPECT_EQ(message.substr(message.size() - std::min(message.size(), c.message.size())), c.message) << c.code;
    }
}

}  // namespace
