// The Operation layouts against the compiler: the words of each construct come out with the
// kinds the evaluator reads them as, and every Operation the compiler makes fits its layout.
#include <string>

#include "engine/values/cell_layouts.h"
#include "engine/values/opcodes.h"
#include "engine/values/operation_layouts.h"
#include "engine/compile/statement_compiler.h"
#include "tests/unit/compiler_fixture.h"

namespace {

using OperationLayouts = CompilerTest;

// The kinds of an Operation's words: v value, n name, r raw, L list; the words of a list
// that an operand names stand in braces after its L.
class KindRecorder final : public OperationWalker {
public:
    // A count byte above 2 means the operands stand in a list of their own, which is remembered
    // here so that its words go out without braces. With up to two operands the words lie in the
    // cell and nothing is remembered: a.b gives vv, while a + b + c gives Lvvv.
    explicit KindRecorder(const uint8_t* cell) : operand_list_(operation_count_byte(cell) > 2 ? operation_operand_list(cell) : NONE) {}
    std::string kinds;
    const uint8_t* list_words(StorageHandle list, int64_t) override { return storage_ptr(list); }
    bool visit_word(const OperationWord& word) override
    {
        // Words of the Operation's own operand list also come from outside the cell, so the
        // storage handle has to match the last named list before a word counts as inside it.
        bool in_named_list = !word.in_cell && word.storage == named_list_;
        // A brace is written just where the walk enters or leaves the named list, ahead of the
        // letter of the word that shows the change. In LL{v}rv the closing brace goes out when the
        // r arrives.
        if (in_named_list != open_)
            kinds += in_named_list ? '{' : '}';
        open_ = in_named_list;
        // The letters follow the numeric order of WordKind, so reordering that enum would mislabel
        // the words.
        kinds += "vnrL"[static_cast<int>(word.kind)];
        if (word.kind == WordKind::LIST && word.value != operand_list_)
            named_list_ = word.value;
        return true;
    }
    // A walk that ends inside a named list has no later word to close it: f(); has recorded vL{r
    // by then, and the last brace is added here.
    std::string result() const { return open_ ? kinds + '}' : kinds; }

private:
    // Stands for no list. WordCheck requires a list handle to have a zero top byte, so no handle
    // that passes it can equal this value.
    static constexpr StorageHandle NONE = 0xFFFFFFFF;
    StorageHandle operand_list_;
    StorageHandle named_list_ = NONE;
    bool open_ = false;
};

// Every word must be what its kind says in the running engine.
class WordCheck final : public OperationWalker {
public:
    const uint8_t* list_words(StorageHandle list, int64_t) override { return storage_ptr(list); }
    bool visit_word(const OperationWord& word) override
    {
        int type = value_type(word.value);
        switch (word.kind) {
        // The low 24 bits of a name are its index in the name table, so they must lie below the
        // table's count.
        case WordKind::NAME: return type == TYPE_NAME && (word.value & 0xFFFFFF) < static_cast<uint32_t>(names.count);
        case WordKind::LIST: return storage_class(word.value) == 0 && (word.value >> 24) == 0;
        case WordKind::RAW: return true;
        case WordKind::VALUE:
            if (type == TYPE_NAME)
                return (word.value & 0xFFFFFF) < static_cast<uint32_t>(names.count);
            // The refused types are ruled out first, so value_address is asked only about the
            // rest; there the low four bits of the cell must repeat the type that the handle
            // carries.
            return type != 4 && !is_record_type(type) && type != TYPE_INDEX_KEY &&
                   (value_address(word.value)[0] & 15) == type;
        }
        return false;
    }
};

// The number of operands decides the first letter. A try with a catch has two, the body and the
// catch list, and starts with v; a finally makes three, so they move to a list and the result is
// LvLv, the middle L being a catch list without words.
TEST_F(OperationLayouts, WordsOfEachConstructHaveTheirKinds)
{
    const struct {
        const char* source;
        const char* kinds;
    } cases[] = {
        {"for (i = 0, j = 1; i < j; i++) f(i);", "LL{vvvv}rv"},
        {"for (; i < 3;) x;", "LL{v}rv"},
        {"for (var x of list) f(x);", "Lnvvr"},
        {"for (const k in obj) {}", "Lnvvr"},
        {"try { a; } catch (e) { b; }", "vL{nvr}"},
        {"try { a; } finally { b; }", "LvLv"},
        {"try { a; } catch (e) { b; } finally { c; }", "LvL{nvr}v"},
        {"f(1, g(2));", "vL{rvv}"},
        {"f();", "vL{r}"},
        {"new Thing(1, 2);", "nL{rvv}"},
        {"switch (x) { case 1: a; break; case 2: default: b; }", "LvL{rrrrvrvr}L{vvv}r"},
        {"x instanceof Y;", "vn"},
        {"a + b + c;", "Lvvv"},
        {"a.b;", "vv"},
        {"sendToFront(\"x\", 1);", "vv"},
    };
    for (const auto& c : cases) {
        std::string text = c.source;
        HandleList list = {0, 0, 0, nullptr};
        compile_module(text.data(), 0, &list);
        // Stops the test unless the source made exactly one statement, since items[0] is read
        // next.
        ASSERT_EQ(list.count, 1) << c.source;
        const uint8_t* cell = cell_ptr(list.items[0]);
        KindRecorder recorder(cell);
        EXPECT_TRUE(walk_operation(cell, recorder)) << c.source;
        EXPECT_EQ(recorder.result(), c.kinds) << c.source;
        free_handle_list(&list);
    }
}

// A module using every construct the compiler builds.
constexpr char EVERY_CONSTRUCT[] = R"(
var g = 1, h;
function f(a, b = a + 1) {
    let l = a; const c = 2;
    var s = 0;
    for (var i = 0, j = 9; i < j && !(i > 5) || false; i++, j--) s += i * j - c / 2 % 3 ** 2;
    for (; s < 100;) { s -= -1; s *= 2; s /= 1; s %= 1000; s &= 4095; s |= 1; s ^= 2; continue; }
    for (const x of [1, 2]) { if (x == 1) break; else s = s << 1 >> 1 >>> 0; }
    for (k in {p: 1, "q": [a, b]}) s = s & 1 | 2 ^ 3;
    while (s > 0) --s;
    do { ++s; s--; } while (s < 0);
    try { throw Error("e"); } catch (e) { s = typeof e; } finally { s = ~s; }
    try { s = s === 1 ? s !== 2 : s != 3; } finally { s = s >= 1 && s <= 2 || s < 0; }
    switch (s) { case 1: s = `t ${s}`; break; case "a": case 2: default: s = (s, l); }
    return s instanceof Thing;
}
var o = {m: function (x) { return x; }, n: Integer("3"), v: Float(1)};
o.m(f(1)); o["m"](2); new Thing(1, 2); new Other;
var r = [Exception("x", 1), RegExp("a"), Array(1, 2), Number(1), String(2), Date(), Hash()];
var db = openDb("a", "b", "c"); closeDb(db); closeDb(db, 1);
select(db, "s"); selectHash(db, "s"); selectExists(db, "s"); selectInto(db, "s", g, h);
execute(db, "s"); execute(db, "s", [1]); record_map(db, "s", "t"); record_hash(db, "s");
record_hash(db, "s", 1); sql_aggregate(db, "s", 1); sql_aggregate(db, "s", 1, 2);
selectToFront(db, "s", "n"); selectHashToFront(db, "s", "n");
sendToFront("x"); sendToFront(g); sendToFront("a", 1); alertToFront("x");
eval("1"); parseInt(); parseInt("1"); parseInt("1", 10); parseFloat("1.5");
decodeURI("a"); decodeURIComponent("a"); encodeURI("a"); encodeURIComponent("a");
g++; g--; ();
)";

// Scans the cell blocks instead of following the returned list, so Operations nested in
// expressions and function bodies are checked as well as the top statements.
TEST_F(OperationLayouts, EveryCompiledOperationFitsItsLayout)
{
    std::string text = EVERY_CONSTRUCT;
    HandleList list = {0, 0, 0, nullptr};
    compile_module(text.data(), 0, &list);
    // Gives back the list but not the statements in it, which would need a release_value each, so
    // their cells are still there for the scan.
    free_handle_list(&list);
    bool seen[256] = {};
    // A block has 256 cells: with current at 2 and next_slot at 10, the scan covers 522 slots.
    // Below, index 300 becomes the handle 1 << 8 | 44.
    int32_t cells = cell_blocks.current * 256 + cell_blocks.next_slot;
    for (int32_t i = 0; i < cells; i++) {
        const uint8_t* cell = cell_ptr(static_cast<ValueHandle>(i / 256) << 8 | static_cast<ValueHandle>(i % 256));
        if (cell[0] == FREE_CELL_BYTE || (cell[0] & 15) != TYPE_OPERATION)
            continue;
        WordCheck check;
        EXPECT_TRUE(walk_operation(cell, check)) << "opcode " << int{operation_opcode(cell)} << ": " << CompilerTest::dump_operation(cell);
        seen[operation_opcode(cell)] = true;
    }
    // Every opcode the compiler builds took part; the rest are made at run time or never.
    for (int opcode = OP_POSTFIX_INCREMENT; opcode <= OP_SQL_AGGREGATE; opcode++) {
        bool not_compiled = opcode == OP_COLON || opcode == OP_COMMA || opcode == OP_NUMBER || opcode == OP_STRING ||
                            opcode == OP_DATE || opcode == OP_HASH;
        // Fails in both directions: an opcode expected from the compiler needs a construct in
        // EVERY_CONSTRUCT, and an excepted one must not turn up in a cell.
        EXPECT_EQ(seen[opcode], !not_compiled) << "opcode " << opcode;
    }
}

TEST_F(OperationLayouts, BlockOf255StatementsWalksItsCountedList)
{
    std::string text = "{";
    for (int i = 0; i < 300; i++)
        text += " a" + std::to_string(i % 7) + ";";
    text += " }";
    HandleList list = {0, 0, 0, nullptr};
    compile_module(text.data(), 0, &list);
    const uint8_t* cell = cell_ptr(list.items[0]);
    // A byte cannot hold 300, so it carries a marker and the walk has to take the length from
    // elsewhere. That length is not visited as a word: the result is one L and 300 v.
    ASSERT_EQ(operation_count_byte(cell), OPERATION_LONG_BLOCK);
    KindRecorder recorder(cell);
    EXPECT_TRUE(walk_operation(cell, recorder));
    EXPECT_EQ(recorder.result(), "L" + std::string(300, 'v'));
    free_handle_list(&list);
}

}  // namespace

namespace {

// Storage still handed out in the size classes: slots bumped less slots freed.
int64_t live_class_slots()
{
    int64_t live = 0;
    for (int k = 1; k <= SIZE_CLASS_COUNT; k++) {
        const SizeClassTable& table = size_classes[k];
        // current is the index of the last block and so is included; a class without a block table
        // is skipped by the test of blocks.
        for (int32_t b = 0; b <= table.current && table.blocks; b++) {
            const auto* header = reinterpret_cast<const SlotBlockHeader*>(table.blocks[b]);
            live += header->bumped - header->freed;
        }
    }
    return live;
}

TEST_F(OperationLayouts, ReleasedRunTimeCodeGivesBackTheListsItsOperationsName)
{
    // The releases have to happen in the run phase, as the load phase merely counts a freed cell.
    enter_run_phase();
    const char* source =
        "for (i = 0, j = 1; i < 3; i++) { f(i, j); }"
        "try { g(1); } catch (e) { h(e); } finally { k(); }"
        "switch (x) { case 1: a = 1; case 2: a = 2; break; default: a = 3; }";
    auto compile_and_release = [&] {
        std::string text = source;
        HandleList list = {0, 0, 0, nullptr};
        compile_statement_list(text.data(), &list, true, true);
        for (int32_t i = 0; i < list.count; i++)
            release_value(list.items[i]);
        free_handle_list(&list);
    };
    compile_and_release();
    // Storage that is made once and then kept may remain after the first round, so the baseline is
    // taken here and not before it.
    int64_t after_first = live_class_slots();
    for (int round = 0; round < 5; round++)
        compile_and_release();
    // A single list lost in each round would show as five more slots.
    EXPECT_EQ(live_class_slots(), after_first);
}

}  // namespace
