// Statement lists, blocks and the control statements. Every statement Operation carries the
// PositionWord of its word; the operand orders below are read by position by the evaluator
// and by compiled module images.
#include "engine/compile/statement_compiler.h"

#include <cstdlib>
#include <cstring>

#include "engine/values/character_classes.h"
#include "engine/compile/declarations.h"
#include "engine/values/buffer_sizes.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/compile/precedence.h"
#include "engine/compile/reserved_words.h"
#include "engine/values/opcodes.h"
#include "engine/values/snippet.h"
#include "engine/values/statement_list.h"
#include "engine/compile/source_scanner.h"
#include "engine/compile/token_sequence.h"
#include "engine/compile/tokenizer.h"

namespace {

// Turns statement text into Operation cells by recursive descent. compile_statement_list takes one
// statement after another from parse_statement, which chooses between a block, a statement word's
// handler and an expression list; the handlers call parse_statement again for their bodies.
// Bracketed parts are read by writing a NUL over the closing bracket, parsing up to it and putting
// the bracket back, so the text must be writable. A parser stores the handle it built through out
// and returns the text after its construct. function_defined and parse_line are state shared
// beyond a single call.
constexpr int32_t STATEMENT_LIST_STEP = buffer_size(2048, 4);
constexpr int32_t BLOCK_LIST_START = buffer_size(512, 4);
constexpr int STATEMENT_VALUE_LIMIT = 18;
constexpr int LIST_LIMIT = 256;

// Adds a handle, enlarging the array by a fixed step when it is full. The owned flag tells whether
// items came from malloc: the starting buffer does not and must not be freed, while each later
// array is freed once its contents are copied.
void append_statement(HandleList* list, ValueHandle handle)
{
    if (list->count >= list->capacity) {
        int32_t capacity = list->capacity + STATEMENT_LIST_STEP;
        auto* items = static_cast<ValueHandle*>(std::malloc(sizeof(ValueHandle) * static_cast<size_t>(capacity)));
        if (!items)
            raise_eval_error(ERR_NO_MEMORY);
        if (list->count > 0)
            std::memcpy(items, list->items, sizeof(ValueHandle) * static_cast<size_t>(list->count));
        if (list->owned)
            std::free(list->items);
        list->items = items;
        list->capacity = capacity;
        list->owned = 1;
    }
    list->items[list->count++] = handle;
}

// The one value between the '(' at p and its matching ')'; returns the text after the ')',
// or null when there is no '(' or ')' or the parentheses do not hold exactly one value.
char* parse_condition(char* p, int limit, ValueHandle* value)
{
    // limit is the room offered to the expression list, which stores at most limit - 1 values. It
    // must not exceed LIST_LIMIT, and must be at least 3 so that a second value is still counted
    // and refused.
    if (*p != '(')
        return nullptr;
    char* close = find_closing_bracket(p + 1, ')', '(');
    if (!close)
        return nullptr;
    *close = 0;
    ValueHandle values[LIST_LIMIT];
    int32_t n;
    parse_expression_list(p + 1, values, limit, &n, false);  // text after a ';' inside is not looked at
    *close = ')';
    if (n != 1)
        return nullptr;
    *value = values[0];
    return close + 1;
}

// The parenthesised list of catch; raises 1130 without ')' and 1135 for text left inside.
char* parse_catch_name(char* p, ValueHandle* values, int32_t* n)
{
    // p must stand at the opening parenthesis. The values are given references here, unlike in
    // parse_condition, because the caller puts the name into a storage block whose entries take
    // none.
    char* inside = p + 1;
    char* close = find_closing_bracket(inside, ')', '(');
    if (!close)
        raise_parse_error(ERR_UNCLOSED_BRACKET, ")", p, make_snippet(inside, 120));
    *close = 0;
    // The list ends at a semicolon as well as at the NUL, so rest shows whether anything follows:
    // (e; x) leaves text and is refused, while (e;) leaves none because the semicolon is consumed.
    char* rest = parse_expression_list(inside, values, STATEMENT_VALUE_LIMIT, n, true);
    if (*rest != 0) {
        // The message needs two snippets, so the first is copied out before make_snippet is called
        // again.
        char left_over[SNIPPET_BUFFER_BYTES];
        std::strcpy(left_over, make_snippet(rest, 20));
        raise_parse_error(ERR_TEXT_AFTER_BRACKET, left_over, p, make_snippet(inside, 120));
    }
    *close = ')';
    return close + 1;
}

[[noreturn]] void raise_bad_try(const char* after_block, const char* clause, const char* text)
{
    raise_parse_error(ERR_BAD_TRY, "try", after_block, clause, make_snippet(text, 120));
}

[[noreturn]] void raise_bad_for(const char* text)
{
    raise_parse_error(ERR_BAD_FOR, make_snippet(text, 120));
}

// The first ';' of text not preceded by an odd number of backslashes; quotes are not
// considered.
char* find_for_separator(char* text)
{
    // Backslashes are counted back to the start of text and no further. A semicolon after one
    // backslash is passed over, and one after two is accepted.
    for (char* p = std::strchr(text, ';'); p; p = std::strchr(p + 1, ';')) {
        int backslashes = 0;
        for (char* b = p - 1; b >= text && *b == '\\'; b--)
            backslashes++;
        if (backslashes % 2 == 0)
            return p;
    }
    return nullptr;
}

char* parse_classic_for(char* inside, char* separator, char* close, char* text, ValueHandle* out, uint32_t position)
{
    // The three parts of the header are collected back to back: k initial values, exactly one
    // condition, then m step values. Their handles are copied in this order into one storage
    // block, and k and m are packed into one operand so that the parts can be told apart.
    ValueHandle items[3 * LIST_LIMIT];
    int32_t k, c, m;
    *separator = 0;
    parse_expression_list(inside, items, LIST_LIMIT, &k, true);
    *separator = ';';
    // The condition list consumes its own semicolon, so rest is the start of the step part. A
    // middle part that yields no value gives c = 0 and is refused.
    char* rest = parse_expression_list(separator + 1, items + k, LIST_LIMIT - k, &c, true);
    if (c != 1)
        raise_bad_for(text);
    // The room shrinks by what is already stored. With k = 2 the limit is 252, so at most 251
    // steps are stored and the block holds at most 2 + 1 + 251 = 254 handles.
    parse_expression_list(rest, items + k + 1, LIST_LIMIT - 2 - k, &m, true);
    uint8_t* words;
    StorageHandle list = alloc_storage(4 * (k + 1 + m), &words);
    for (int32_t i = 0; i < k + 1 + m; i++)
        store_u32(words + 4 * i, items[i]);
    *close = ')';
    ValueHandle body;
    char* after = parse_statement(close + 1, &body);
    // With k = 2 and m = 2 the block has 5 words, 20 bytes, and the packed operand is 0x00020002.
    // Each count has 16 bits, which the list limit of 256 cannot exceed.
    ValueHandle operands[3] = {list, static_cast<ValueHandle>(k) << 16 | static_cast<ValueHandle>(m), body};
    *out = make_operation(OP_FOR, 3, operands, position);
    return after;
}

char* parse_iteration_for(char* inside, char* close, char* text, ValueHandle* out, uint32_t position)
{
    char* p = skip_blanks(inside);
    // kind records the declaring word: 2 for var, 1 for const, and 0 both for let and for no word
    // at all. It becomes the last operand as a plain number, not a handle.
    uint32_t kind = 0;
    if (is_whole_word(p, "var")) {
        kind = 2;
        p += 3;
    } else if (is_whole_word(p, "const")) {
        kind = 1;
        p += 5;
    } else if (is_whole_word(p, "let")) {
        p += 3;
    }
    p = skip_blanks(p);
    if (!is_identifier_start_byte(*p))
        raise_bad_for(text);
    uint32_t name;
    p = const_cast<char*>(read_identifier(p, &name));
    // Only a var name is registered, and this happens before the iterated expression and the body
    // are parsed.
    if (kind == 2)
        register_variable(name);
    p = skip_blanks(p);
    int opcode;
    if (is_whole_word(p, "of"))
        opcode = OP_FOR_OF;
    else if (is_whole_word(p, "in"))
        opcode = OP_FOR_IN;
    else
        raise_bad_for(text);
    ValueHandle values[4];
    int32_t n;
    // of and in both have two letters, hence p + 2 for either. The list ends at the NUL that
    // parse_for wrote over the closing parenthesis.
    parse_expression_list(p + 2, values, 4, &n, false);  // the Operation takes the one reference
    if (n != 1)
        raise_bad_for(text);
    *close = ')';
    ValueHandle body;
    char* after = parse_statement(close + 1, &body);
    ValueHandle operands[4] = {name, values[0], body, kind};
    *out = make_operation(opcode, 4, operands, position);
    return after;
}

}  // namespace

void compile_statement_list(char* text, HandleList* list, bool add_references, bool eval_text)
{
    // The flag is shared, and parse_block comes back through here, so a nested block clears it
    // too. The test at the end sees only definitions made since the last clearing.
    function_defined = 0;
    char* p = text;
    for (;;) {
        // Stray semicolons are dropped together with blanks, so a text such as ;; adds no
        // statement to the list.
        while (is_blank_byte(*p) || *p == ';')
            p = *p == ';' ? p + 1 : skip_blanks(p);
        if (*p == 0)
            break;
        ValueHandle statement;
        p = parse_statement(p, &statement);
        append_statement(list, add_references ? add_ref(statement) : statement);
    }
    if (eval_text && function_defined)
        debug_message("評価する式が不正 '%s'", make_snippet(text, 100));
}

char* parse_statement(char* text, ValueHandle* out)
{
    // Nested statements of every kind pass through here again, so one guard stands for each open
    // level and lasts until that level returns.
    NestingGuard guard(ERR_BAD_STATEMENT, text);
    char* p = skip_blanks(text);
    // A brace at the start of a statement opens a block, so an object literal cannot begin an
    // expression statement.
    if (*p == '{') {
        uint16_t last_line;
        p = parse_block(p, out, &last_line);
    } else {
        // The lookup moves a copy of the cursor. p has to stay at the word for the position and
        // the messages, and because a word such as parseInt must be read again as part of an
        // expression.
        const char* cursor = p;
        int index = lookup_reserved_word(&cursor);
        if (index >= 0 && is_statement_word(index)) {
            p = STATEMENT_HANDLERS[index](const_cast<char*>(cursor), out, p, position_word(p));
        } else {
            ValueHandle values[STATEMENT_VALUE_LIMIT];
            int32_t n;
            char* statement = p;
            p = parse_expression_list(p, values, STATEMENT_VALUE_LIMIT, &n, false);
            if (n >= 2)
                raise_parse_error(ERR_BAD_STATEMENT, make_snippet(statement, 120));
            *out = n == 1 ? values[0] : VALUE_UNDEFINED;
        }
    }
    // This takes the semicolon that parse_break and parse_continue insist on but leave in place.
    // It must directly follow the construct, as blanks are not skipped first.
    if (*p == ';')
        p++;
    return p;
}

char* parse_block(char* text, ValueHandle* out, uint16_t* last_line)
{
    // text must stand at the opening brace. The body is compiled up to a NUL in place of the
    // closing brace, within a block scope of its own, and the resulting Operation gets position 0
    // because a block has no word.
    char* inside = text + 1;
    char* close = find_closing_bracket(inside, '}', '{');
    if (!close)
        raise_parse_error(ERR_BAD_BLOCK, make_snippet(inside, 120));
    *close = 0;
    int32_t scope = open_block_scope();
    StatementList<BLOCK_LIST_START> block(KEEP_STATEMENTS);  // the block Operation takes them
    // The line number is taken right after the body, while parse_line still reflects it. The
    // statements get no extra reference here, since the Operation built from the list takes them
    // over.
    compile_statement_list(inside, &block.list, false, false);
    *last_line = parse_line;
    close_block_scope(scope);
    *out = make_operation(OP_BLOCK, block.list.count, block.list.items, 0);
    *close = '}';
    return close + 1;
}

char* parse_if(char* text, ValueHandle* out, const char* statement, uint32_t position)
{
    ValueHandle operands[3];
    char* p = parse_condition(skip_blanks(text), 10, &operands[0]);
    if (!p)
        raise_parse_error(ERR_BAD_IF, make_snippet(statement, 120));
    // The branch has already consumed its semicolon, so else can follow directly. An inner if
    // looks for else first, which binds an else to the nearest if. Without one, only two operands
    // are passed and the third stays unset.
    p = parse_statement(p, &operands[1]);
    p = skip_blanks(p);
    int32_t n = 2;
    if (is_whole_word(p, "else")) {
        p = parse_statement(p + 4, &operands[2]);
        n = 3;
    }
    *out = make_operation(OP_IF, n, operands, position);
    return p;
}

char* parse_while(char* text, ValueHandle* out, const char* /*statement*/, uint32_t position)
{
    ValueHandle operands[2];
    char* p = parse_condition(skip_blanks(text), 8, &operands[0]);
    if (!p)
        raise_parse_error(ERR_BAD_WHILE, make_snippet(text, 120));
    p = parse_statement(p, &operands[1]);
    *out = make_operation(OP_WHILE, 2, operands, position);
    return p;
}

char* parse_do_while(char* text, ValueHandle* out, const char* /*statement*/, uint32_t position)
{
    // The body is operand 0 and the condition operand 1, the reverse of parse_while.
    ValueHandle operands[2];
    char* p = parse_statement(text, &operands[0]);
    p = skip_blanks(p);
    if (!is_whole_word(p, "while"))
        raise_parse_error(ERR_BAD_DO_WHILE, "", make_snippet(p, 120));
    char* after_while = p + 5;
    p = parse_condition(skip_blanks(after_while), 4, &operands[1]);
    if (!p)
        raise_parse_error(ERR_BAD_DO_WHILE, "... while", make_snippet(after_while, 120));
    // A semicolon right after the condition belongs to this construct; it may also be absent.
    if (*p == ';')
        p++;
    *out = make_operation(OP_DO_WHILE, 2, operands, position);
    return p;
}

char* parse_for(char* text, ValueHandle* out, const char* /*statement*/, uint32_t position)
{
    char* p = skip_blanks(text);
    if (*p != '(')
        raise_bad_for(text);
    char* close = find_closing_bracket(p + 1, ')', '(');
    if (!close)
        raise_bad_for(text);
    *close = 0;
    // The closing parenthesis is already a NUL, so the search cannot run into the body. Finding a
    // separator selects the three-part form; finding none selects the of and in form.
    char* separator = find_for_separator(p + 1);
    if (separator)
        return parse_classic_for(p + 1, separator, close, text, out, position);
    return parse_iteration_for(p + 1, close, text, out, position);
}

char* parse_try(char* text, ValueHandle* out, const char* /*statement*/, uint32_t position)
{
    char* p = skip_blanks(text);
    if (*p != '{')
        raise_bad_try("", "", text);
    // Operand 0 is the try block, 1 the catch storage and 2 the finally block. With catch alone
    // two operands are passed; with finally there are three, and operand 1 stays 0 if there was no
    // catch.
    ValueHandle operands[3] = {0, 0, 0};
    uint16_t last_line;
    p = skip_blanks(parse_block(p, &operands[0], &last_line));
    if (is_whole_word(p, "catch")) {
        char* after_word = p + 5;
        p = skip_blanks(after_word);
        if (*p != '(')
            raise_bad_try(" ... ", "catch", after_word);
        ValueHandle values[STATEMENT_VALUE_LIMIT];
        int32_t n;
        p = parse_catch_name(p, values, &n);
        // The count is tested first, because values[0] is set only if the list yielded something.
        // A catch without a name, or with any other kind of value, is refused.
        if (n != 1 || value_type(values[0]) != TYPE_NAME)
            raise_bad_try(" ... ", "catch", after_word);
        p = skip_blanks(p);
        if (*p != '{')
            raise_bad_try(" ... ", "catch", after_word);
        ValueHandle handler;
        p = skip_blanks(parse_block(p, &handler, &last_line));
        uint8_t* words;
        operands[1] = alloc_storage(12, &words);  // {name id, handler, 0}; the entries take no reference
        store_u32(words, values[0]);
        store_u32(words + 4, handler);
        store_u32(words + 8, 0);
        if (!is_whole_word(p, "finally")) {
            *out = make_operation(OP_TRY, 2, operands, position);
            return p;
        }
    } else if (!is_whole_word(p, "finally")) {
        // A try block needs at least one of the two clauses.
        raise_bad_try(" ... ", "", p);
    }
    char* after_word = p + 7;
    p = skip_blanks(after_word);
    if (*p != '{')
        raise_bad_try(" ... ", "finally", after_word);
    p = parse_block(p, &operands[2], &last_line);
    *out = make_operation(OP_TRY, 3, operands, position);
    return p;
}

char* parse_throw(char* text, ValueHandle* out, const char* statement, uint32_t position)
{
    ValueHandle values[4];
    int32_t n;
    char* p = parse_expression_list(text, values, 4, &n, false);
    // A bare throw yields no value and is refused, as are several values. The expression list has
    // already consumed the semicolon.
    if (n != 1)
        raise_parse_error(ERR_BAD_THROW, make_snippet(statement, 100));
    *out = make_operation(OP_THROW, 1, values, position);
    return p;
}

char* parse_break(char* text, ValueHandle* out, const char* statement, uint32_t position)
{
    char* p = skip_blanks(text);
    // The semicolon is compulsory. In { break } the closing brace has been replaced by a NUL, so
    // the test fails and the error is raised.
    if (*p != ';')
        raise_parse_error(ERR_BAD_BREAK, make_snippet(statement, 100));
    *out = make_operation(OP_BREAK, 0, nullptr, position);
    return p;
}

char* parse_continue(char* text, ValueHandle* out, const char* statement, uint32_t position)
{
    char* p = skip_blanks(text);
    // As with break, the semicolon is required here but left for parse_statement to consume.
    if (*p != ';')
        raise_parse_error(ERR_BAD_CONTINUE, make_snippet(statement, 100));
    *out = make_operation(OP_CONTINUE, 0, nullptr, position);
    return p;
}

char* parse_return(char* text, ValueHandle* out, const char* statement, uint32_t position)
{
    ValueHandle values[8];
    int32_t n;
    char* p = parse_expression_list(text, values, 8, &n, false);
    // No value is allowed, and n serves directly as the operand count: a bare return gives an
    // Operation without operands, and return x gives one with a single operand.
    if (n >= 2)
        raise_parse_error(ERR_BAD_RETURN, make_snippet(statement, 100));
    *out = make_operation(OP_RETURN, n, values, position);
    return p;
}
