// The five loops. Each pushes one loop frame, armed (its scope state noted) when pushed and
// again at the start of every iteration; break and continue arrive there either as the
// pending signal of a statement or as a jump from inside an expression.
#include <cstring>

#include "engine/run/completion.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/name_table.h"
#include "engine/run/scopes.h"
#include "engine/values/run_budget.h"

namespace {

// Runs a script's while, do-while, for, for-of and for-in loops on one shared helper. Each loop
// builds a LoopFrame and hands its condition, body and updates to run as separate steps; run turns
// a pending signal or a caught ScriptJump into a LoopOutcome that decides what comes next. The
// steps share pending_signal, the locals and the control frames, so a loop arms the frame before
// each body and calls leave once on its normal way out. Loops over a container also hold a
// reference to it until they end.
enum LoopOutcome { LOOP_NEXT, LOOP_BREAK, LOOP_CONTINUE, LOOP_LEAVE };

struct LoopFrame {
    ScopeState armed;
    int32_t first_slot;
    int32_t depth;
    bool block;  // for, for ... of and for ... in count as a block
    int32_t saved_block_base;

    // block_base is saved in the initializer list, before the body overwrites it. The scope state
    // is noted after the block is entered, so a restore lands inside the block.
    explicit LoopFrame(bool counts_as_block) : block(counts_as_block), saved_block_base(block_base)
    {
        first_slot = locals.top + 1;
        if (block) {
            block_depth++;
            block_base = first_slot;
        }
        armed = save_scope_state();
        depth = push_control_frame(CONTROL_LOOP);
    }
    void arm() { armed = save_scope_state(); }
    // The normal way out: the loop's locals popped, the block left, the frame dropped.
    void leave()
    {
        pop_locals_to(first_slot);
        if (block) {
            block_depth--;
            block_base = saved_block_base;
        }
        drop_control_frames(depth);
    }

    // Runs one step (a condition, the body, an update) and says how the loop goes on.
    template <class Step>
    LoopOutcome run(Step step)
    {
        // Each step is charged, not each iteration: a while pass costs two steps, a for pass
        // three.
        spend_loop_step();
        try {
            step();
        } catch (const ScriptJump& jump) {
            // A jump aimed at another frame passes through untouched; the loop it targets restores
            // its own armed state.
            if (jump.target != depth)
                throw;
            restore_scope_state(armed);
            // Frames pushed above this loop's go, but its own at depth stays, since the loop may
            // continue.
            drop_control_frames(depth + 1);
            return jump.value == BREAK_SIGNAL ? LOOP_BREAK : LOOP_CONTINUE;
        }
        uint32_t signal = pending_signal;
        if (signal == 0)
            return LOOP_NEXT;
        if (signal == BREAK_SIGNAL) {
            // Cleared here because the signal is used up; left set, an enclosing loop would react
            // to it too.
            pending_signal = 0;
            return LOOP_BREAK;
        }
        if (signal == CONTINUE_SIGNAL) {
            pending_signal = 0;
            return LOOP_CONTINUE;
        }
        // pending_signal stays set so that the code around the loop still sees it.
        return LOOP_LEAVE;  // a return on its way to the call
    }
};

bool ends_loop(LoopOutcome outcome) { return outcome == LOOP_BREAK || outcome == LOOP_LEAVE; }

void run_expression(ValueHandle expression) { free_if_unreferenced(evaluate(expression)); }

// The variable of for ... of / for ... in: a slot of the locals (index > 0) or a global
// (index ≤ 0 as -(global index) - 1).
struct LoopVariable {
    // 0 means the variable is not a local; global then holds its plain index.
    int32_t local = 0;
    int32_t global = -1;
    // Writes the slot directly without looking at CONST_MARK, so a const loop variable still takes
    // a new item on each pass. The new reference is taken before the old one is released, so
    // setting the value already there cannot free it.
    void set(ValueHandle item)
    {
        add_ref(item);
        uint32_t* word = local > 0 ? &locals.slots[local].value : &globals.slots[global].value;
        ValueHandle old = *word;
        *word = item;
        release_value(old);
    }
};

// Kind 2 reuses an existing variable; the other kinds push a new local, const for kind 1.
LoopVariable prepare_loop_variable(uint32_t name, uint32_t kind, ErrorId missing_error)
{
    LoopVariable variable;
    name &= VAR_NAME_MASK;
    if (kind != 2) {
        variable.local = push_local(name | (kind == 1 ? CONST_MARK : 0), VALUE_UNDEFINED);
        return variable;
    }
    if (frame_base == 0) {
        variable.global = find_global(name);
        if (variable.global < 0)
            raise_eval_row(missing_error);
        return variable;
    }
    // The frame's locals follow its parameters: with frame_base 10, 2 parameters and 3 locals,
    // slots 12 to 14 are searched, as far as locals.top reaches.
    int32_t first = frame_base + current_param_count;
    for (int32_t s = first; s < first + current_local_count && s <= locals.top; s++) {
        uint32_t word = locals.slots[s].name & VAR_NAME_MASK;
        if (word == name) {
            variable.local = s;
            return variable;
        }
        if (word == (SHADOWED_LOCAL_MARK | name)) {  // the hoisted local of a parameter's name
            for (int32_t p = frame_base; p < first; p++)
                if ((locals.slots[p].name & VAR_NAME_MASK) == name) {
                    variable.local = p;
                    return variable;
                }
        }
    }
    raise_eval_row(missing_error);
}

// The item count of an iterable now, and item i of it (a value the container holds, or a
// new one).
int32_t iterable_count(ValueHandle v)
{
    switch (value_type(v)) {
    case TYPE_ARRAY:
    case TYPE_KEYED: return array_count(v);
    case TYPE_STRING: return string_length(v);
    case TYPE_OBJECT: return object_count(v);
    default: return 0;
    }
}

// Fetched anew for each item, because adding a member in the loop body can move the pairs to new
// storage.
const uint8_t* pairs_of(ValueHandle v)
{
    const uint8_t* cell = cell_ptr(v);
    return storage_ptr(value_type(v) == TYPE_OBJECT ? object_pairs(cell) : keyed_pairs(cell));
}

ValueHandle item_of(ValueHandle v, int32_t i)
{
    switch (value_type(v)) {
    case TYPE_ARRAY: return load_u32(storage_ptr(array_items(v)) + 4 * i);
    case TYPE_KEYED: return pair_value(pairs_of(v), i);
    default: return make_string(string_text(v) + i, 1);
    }
}

ValueHandle key_of(ValueHandle v, int32_t i)
{
    if (value_type(v) == TYPE_ARRAY)
        return make_integer(i);
    uint32_t key = pair_key(pairs_of(v), i);
    // The low 24 bits are the index itself, so an element stored at 100 yields 100, whatever its
    // position among the pairs.
    if (value_type(key) == TYPE_INDEX_KEY)
        return make_integer(static_cast<int32_t>(key & 0xFFFFFF));
    const char* text = name_text(key & VAR_NAME_MASK);
    return make_string(text, static_cast<int32_t>(std::strlen(text)));
}

ValueHandle run_iteration(uint8_t* op, bool over_keys)
{
    const uint8_t* list = storage_ptr(operation_operand_list(op));
    uint32_t name = load_u32(list);
    ValueHandle iterable_code = load_u32(list + 4);
    ValueHandle body = load_u32(list + 8);
    uint32_t kind = load_u32(list + 12);
    LoopFrame frame(true);
    LoopVariable variable;
    if (over_keys)
        variable = prepare_loop_variable(name, kind, ERR_FOR_IN_VARIABLE_NOT_FOUND);
    else
        variable = prepare_loop_variable(name, kind, ERR_FOR_OF_VARIABLE_NOT_FOUND);
    // Armed again now that the variable may have its slot, so that a restore keeps it.
    frame.arm();
    ValueHandle iterable = VALUE_UNDEFINED;
    // The reference keeps the container alive if the body reassigns the variable that held it.
    LoopOutcome outcome = frame.run([&] { iterable = add_ref(evaluate(iterable_code)); });
    // Gives the reference back on every way out, including an exception from the body.
    struct Hold {
        ValueHandle v;
        ~Hold() { release_value(v); }
    } hold{iterable};
    if (ends_loop(outcome)) {
        frame.leave();
        return VALUE_UNDEFINED;
    }
    int type = value_type(iterable);
    if (over_keys ? !(type == TYPE_OBJECT || type == TYPE_ARRAY || type == TYPE_KEYED)
                  : !(type == TYPE_ARRAY || type == TYPE_KEYED || type == TYPE_STRING)) {
        if (over_keys)
            raise_eval_error(ERR_BAD_FOR_IN);
        raise_eval_error(ERR_BAD_FOR_OF);
    }
    int32_t n = iterable_count(iterable);
    // n is fixed at the start, so items the body appends are not visited. The live count guards
    // against shrinking: if the first pass cuts 3 items to 1, the loop ends after it.
    for (int32_t i = 0; i < n && i < iterable_count(iterable); i++) {
        ValueHandle item = over_keys ? key_of(iterable, i) : item_of(iterable, i);
        variable.set(item);
        frame.arm();
        if (ends_loop(frame.run([&] { run_statement(body); })))
            break;
    }
    frame.leave();
    return VALUE_UNDEFINED;
}

}  // namespace

ValueHandle run_while(uint8_t* op)
{
    ValueHandle condition = operation_operand(op, 0);
    ValueHandle body = operation_operand(op, 1);
    LoopFrame frame(false);
    for (;;) {
        bool go = false;
        LoopOutcome outcome = frame.run([&] { go = test_condition(condition); });
        if (ends_loop(outcome))
            break;
        // A continue raised inside the condition skips the body and tests the condition again.
        if (outcome == LOOP_CONTINUE)
            continue;
        if (!go)
            break;
        frame.arm();
        if (ends_loop(frame.run([&] { run_statement(body); })))
            break;
    }
    frame.leave();
    return VALUE_UNDEFINED;
}

ValueHandle run_do_while(uint8_t* op)
{
    ValueHandle body = operation_operand(op, 0);
    ValueHandle condition = operation_operand(op, 1);
    LoopFrame frame(false);
    for (;;) {
        frame.arm();
        if (ends_loop(frame.run([&] { run_statement(body); })))
            break;
        bool go = false;
        LoopOutcome outcome = frame.run([&] { go = test_condition(condition); });
        if (ends_loop(outcome))
            break;
        // After a continue in the condition go was never set, so only a completed test may end the
        // loop; otherwise the body runs again.
        if (outcome == LOOP_NEXT && !go)
            break;
    }
    frame.leave();
    return VALUE_UNDEFINED;
}

ValueHandle run_for(uint8_t* op)
{
    StorageHandle list = operation_operand(op, 0);
    uint32_t shape = operation_operand(op, 1);
    ValueHandle body = operation_operand(op, 2);
    // The list holds k initializers, the condition, then m updates. Shape 0x00020001 gives k = 2
    // and m = 1: words 0 and 1 initialize, word 2 is the condition, word 3 the update.
    int32_t k = static_cast<int32_t>(shape >> 16);
    int32_t m = static_cast<int32_t>(shape & 0xFFFF);
    const uint8_t* words = storage_ptr(list);  // code: it stays where it is while the loop runs
    auto item = [words](int32_t i) { return load_u32(words + 4 * i); };
    LoopFrame frame(true);
    bool go = false;
    LoopOutcome outcome = frame.run([&] {
        for (int32_t i = 0; i < k; i++)
            run_expression(item(i));
    });
    if (!ends_loop(outcome))
        outcome = frame.run([&] { go = test_condition(item(k)); });
    while (!ends_loop(outcome) && go) {
        frame.arm();
        if (ends_loop(frame.run([&] { run_statement(body); })))
            break;
        // Reset so that a continue inside the condition cannot leave the last pass's true behind;
        // unlike in while, it ends the loop.
        go = false;
        // All updates form one step, so a continue in one skips the rest, and the condition is
        // still tested.
        outcome = frame.run([&] {
            for (int32_t i = 0; i < m; i++)
                run_expression(item(k + 1 + i));
        });
        if (ends_loop(outcome))
            break;
        outcome = frame.run([&] { go = test_condition(item(k)); });
    }
    frame.leave();
    return VALUE_UNDEFINED;
}

// Visits values; an Object is refused with ERR_BAD_FOR_OF.
ValueHandle run_for_of(uint8_t* op) { return run_iteration(op, false); }

// Visits keys; a String is refused with ERR_BAD_FOR_IN.
ValueHandle run_for_in(uint8_t* op) { return run_iteration(op, true); }
