// The operand layout of every opcode the compiler builds and of the storage lists some of
// them name, and the walk over an Operation's words that follows them. The evaluator reads
// these words by position; this table is the one description of what each position holds.
#include "engine/values/operation_layouts.h"

#include <array>
#include <cstring>

#include "engine/values/cell_layouts.h"
#include "engine/values/raw_memory.h"

namespace {

// Operand letters: v value handle, n name id, r raw integer; an upper-case letter is the
// StorageHandle of a list of the shape of that letter (LIST_SHAPES). The last letter stands
// for every further operand.
struct OperationLayout {
    uint8_t opcode;
    uint8_t fewest;  // operand counts the compiler makes
    int32_t most;
    const char* operands;
};

constexpr int32_t ANY_COUNT = 0x7FFFFFFF;  // a block holds any number of statements

constexpr OperationLayout OPERATION_LAYOUTS[] = {
    {100, 0, 254, "v"},     // not produced
    {101, 1, 1, "v"},       // x++
    {102, 1, 1, "v"},       // x--
    {103, 1, 1, "v"},       // ++x
    {104, 1, 1, "v"},       // --x
    {105, 1, 1, "v"},       // typeof
    {106, 2, 2, "vn"},      // instanceof: value, the constructor's name
    {107, 1, 1, "v"},       // !
    {108, 2, 254, "v"},     // &&, a run of operands
    {109, 2, 254, "v"},     // ||
    {110, 2, 2, "v"},       // ==
    {111, 2, 2, "v"},       // ===
    {112, 2, 2, "v"},       // !=
    {113, 2, 2, "v"},       // !==
    {114, 2, 2, "v"},       // >=
    {115, 2, 2, "v"},       // >
    {116, 2, 2, "v"},       // <=
    {117, 2, 2, "v"},       // <
    {118, 2, 254, "v"},     // +
    {119, 2, 254, "v"},     // -
    {120, 2, 254, "v"},     // *
    {121, 2, 254, "v"},     // /
    {122, 2, 254, "v"},     // %
    {123, 2, 2, "v"},       // =, also a named function {name id, function}
    {124, 2, 2, "v"},       // +=
    {125, 2, 2, "v"},       // -=
    {126, 2, 2, "v"},       // *=
    {127, 2, 2, "v"},       // /=
    {128, 2, 2, "v"},       // %=
    {129, 2, 2, "v"},       // &=
    {130, 2, 2, "v"},       // |=
    {131, 2, 2, "v"},       // ^=
    {132, 2, 254, "v"},     // &
    {133, 2, 254, "v"},     // |
    {134, 2, 254, "v"},     // ^
    {135, 1, 1, "v"},       // ~
    {136, 2, 2, "v"},       // <<
    {137, 2, 2, "v"},       // >>
    {138, 2, 2, "v"},       // >>>
    {139, 3, 3, "v"},       // ? :
    {140, 0, 254, "v"},     // not produced
    {141, 1, 254, "v"},     // var: names and `=` Operations
    {142, 1, 254, "v"},     // let
    {143, 1, 254, "v"},     // const
    {144, 2, 2, "v"},       // a[i]
    {145, 2, 2, "v"},       // a.b: the member is a name id, or what follows the '.' otherwise
    {146, 0, 254, "v"},     // not produced
    {147, 2, 3, "v"},       // if
    {148, 2, 2, "v"},       // while
    {149, 2, 2, "v"},       // do ... while
    {150, 3, 3, "Frv"},     // for (;;): clause list, (k << 16) | m, body
    {151, 4, 4, "nvvr"},    // for ... of: name, iterable, body, declaration kind
    {152, 4, 4, "nvvr"},    // for ... in
    {153, 2, 3, "vCv"},     // try: block, catch list or 0, finally block
    {154, 1, 1, "v"},       // throw
    {155, 0, ANY_COUNT, "v"},  // block
    {156, 0, 0, "v"},       // break
    {157, 0, 0, "v"},       // continue
    {158, 0, 1, "v"},       // return
    {159, 0, 254, "v"},     // ( ... )
    {160, 2, 2, "vA"},      // call: callee, argument list
    {161, 2, 2, "v"},       // **
    {162, 2, 2, "v"},       // select
    {163, 2, 2, "v"},       // selectHash
    {164, 3, 3, "v"},       // selectToFront
    {165, 3, 3, "v"},       // selectHashToFront
    {166, 2, 3, "v"},       // execute
    {167, 3, 3, "v"},       // openDb
    {168, 2, 2, "v"},       // selectExists
    {169, 1, 2, "v"},       // sendToFront
    {170, 4, 4, "vTSr"},    // switch: subject, case table, statement list, default flag
    {171, 1, 1, "v"},       // Number, made only for one call
    {172, 1, 1, "v"},       // String, made only for one call
    {173, 1, 1, "v"},       // decodeURI
    {174, 1, 1, "v"},       // decodeURIComponent
    {175, 1, 1, "v"},       // encodeURI
    {176, 1, 1, "v"},       // encodeURIComponent
    {177, 1, 1, "v"},       // parseFloat
    {178, 0, 2, "v"},       // parseInt
    {179, 1, 1, "v"},       // eval
    {180, 1, 2, "v"},       // closeDb
    {181, 3, 254, "v"},     // selectInto
    {182, 1, 2, "v"},       // RegExp(...)
    {183, 2, 2, "nA"},      // new: the constructor's name, argument list
    {184, 1, 2, "v"},       // Exception(...)
    {185, 0, 7, "v"},       // Date, made only for one call
    {186, 0, 1, "v"},       // Integer(...)
    {187, 0, 1, "v"},       // Float(...)
    {188, 1, 2, "v"},       // Error(...)
    {189, 0, 254, "v"},     // Array(...)
    {190, 0, 254, "v"},     // not produced
    {191, 1, 1, "v"},       // alertToFront
    {192, 3, 3, "v"},       // record_map
    {193, 2, 3, "v"},       // record_hash
    {194, 3, 4, "v"},       // sql_aggregate
};
constexpr int FIRST_OPCODE = 100;
constexpr int LAST_OPCODE = 228;  // 195-228 have no construct; their handler refuses them
constexpr OperationLayout NO_CONSTRUCT_LAYOUT = {0, 0, 254, "v"};

// Where the number of a list's repeated items comes from.
enum class ItemCount : uint8_t {
    NONE,             // the head only
    FOR_CLAUSES,      // k + 1 + m, from the (k << 16) | m operand after the list
    WORD_0,           // word 0 of the list
    WORD_0_PAIRS,     // word 0 of the list counts the pairs, the two of the head included
    CASE_STATEMENTS,  // word 1 of the case table, the operand before the list
};

// A list: its leading words, then its items, one letter per word as for the operands.
struct ListShape {
    char letter;
    const char* head;
    const char* item;
    ItemCount count;
    int32_t most_items;
    bool may_be_absent;  // 0 names no list
};

// Calls copy up to 255 arguments into fixed arrays, so an argument list holds no more.
constexpr ListShape LIST_SHAPES[] = {
    {'F', "", "v", ItemCount::FOR_CLAUSES, ANY_COUNT, false},       // for: inits, condition, updates
    {'A', "r", "v", ItemCount::WORD_0, 255, false},                 // call: {n, arguments}
    {'C', "nvr", "", ItemCount::NONE, 0, true},                     // catch: {name id, handler block, 0}
    {'T', "rrrr", "vr", ItemCount::WORD_0_PAIRS, ANY_COUNT, false},  // case table: {pairs, statements},
                                                                     // {0, default index}, {label, index}...
    {'S', "", "v", ItemCount::CASE_STATEMENTS, ANY_COUNT, false},   // switch: the statements of all cases
};

constexpr bool has_layout_row(int opcode)
{
    for (const OperationLayout& row : OPERATION_LAYOUTS)
        if (row.opcode == opcode)
            return true;
    return false;
}

constexpr bool letter_is_known(char c)
{
    if (c == 'v' || c == 'n' || c == 'r')
        return true;
    for (const ListShape& shape : LIST_SHAPES)
        if (shape.letter == c)
            return true;
    return false;
}

constexpr bool layouts_are_well_formed()
{
    int previous = 0;
    for (const OperationLayout& row : OPERATION_LAYOUTS) {
        if (row.opcode <= previous || row.operands[0] == 0 || row.fewest > row.most)
            return false;  // one row per opcode, in order
        previous = row.opcode;
        int letters = 0;
        while (row.operands[letters])
            letters++;
        for (int p = 0; p < letters; p++) {
            char c = row.operands[p];
            if (!letter_is_known(c))
                return false;
            // A list that takes its count from a neighbouring operand comes with that operand.
            if (c == 'F' && !(p + 1 < letters && row.operands[p + 1] == 'r' && row.fewest > p + 1))
                return false;
            if (c == 'S' && !(p > 0 && row.operands[p - 1] == 'T' && row.fewest > p))
                return false;
        }
    }
    for (const ListShape& shape : LIST_SHAPES) {
        if ((shape.count == ItemCount::NONE) != (shape.item[0] == 0))
            return false;
        for (const char* p : {shape.head, shape.item})
            for (; *p; p++)
                if (*p != 'v' && *p != 'n' && *p != 'r')
                    return false;  // lists hold no further lists
    }
    return true;
}
static_assert(layouts_are_well_formed());

#define X(number, handler, debug_rejected, construct) \
    static_assert(has_layout_row(number), "opcode " #number " (" construct ") has no operand layout");
#include "engine/values/opcodes.def"
#undef X

constexpr std::array<const OperationLayout*, LAST_OPCODE - FIRST_OPCODE + 1> build_layout_index()
{
    std::array<const OperationLayout*, LAST_OPCODE - FIRST_OPCODE + 1> index{};
    for (auto& entry : index)
        entry = &NO_CONSTRUCT_LAYOUT;
    for (const OperationLayout& row : OPERATION_LAYOUTS)
        index[row.opcode - FIRST_OPCODE] = &row;
    return index;
}
constexpr auto LAYOUT_INDEX = build_layout_index();

WordKind kind_of(char letter)
{
    switch (letter) {
    case 'v': return WordKind::VALUE;
    case 'n': return WordKind::NAME;
    case 'r': return WordKind::RAW;
    default: return WordKind::LIST;
    }
}

const ListShape* shape_of(char letter)
{
    for (const ListShape& shape : LIST_SHAPES)
        if (shape.letter == letter)
            return &shape;
    return nullptr;
}

// The number of items of the list that is operand i, -1 when it cannot be read.
int64_t count_items(const ListShape& shape, StorageHandle list, const uint8_t* operands, int64_t i,
                    OperationWalker& walker)
{
    switch (shape.count) {
    case ItemCount::NONE: return 0;
    case ItemCount::FOR_CLAUSES: {
        uint32_t k_m = load_u32(operands + 4 * (i + 1));
        return int64_t{k_m >> 16} + 1 + (k_m & 0xFFFF);
    }
    case ItemCount::WORD_0:
    case ItemCount::WORD_0_PAIRS: {
        const uint8_t* words = walker.list_words(list, 1);
        if (!words)
            return -1;
        return load_i32(words) - (shape.count == ItemCount::WORD_0_PAIRS ? 2 : 0);
    }
    case ItemCount::CASE_STATEMENTS: {
        const uint8_t* table = walker.list_words(load_u32(operands + 4 * (i - 1)), 2);
        return table ? load_i32(table + 4) : -1;
    }
    }
    return -1;
}

bool walk_list(const ListShape& shape, StorageHandle list, const uint8_t* operands, int64_t i, OperationWalker& walker)
{
    if (list == 0 && shape.may_be_absent)
        return true;
    int64_t items = count_items(shape, list, operands, i, walker);
    if (items < 0 || items > shape.most_items)
        return false;
    int64_t head = static_cast<int64_t>(std::strlen(shape.head));
    int64_t width = static_cast<int64_t>(std::strlen(shape.item));
    int64_t total = head + items * width;
    ListEntry entry = walker.enter_list(list, total, &shape);
    if (entry != ListEntry::WALK)
        return entry == ListEntry::SKIP;
    const uint8_t* words = walker.list_words(list, total);
    if (!words)
        return false;
    for (int64_t j = 0; j < total; j++) {
        char letter = j < head ? shape.head[j] : shape.item[(j - head) % width];
        OperationWord word{kind_of(letter), load_u32(words + 4 * j), false, list, static_cast<int32_t>(j)};
        if (!walker.visit_word(word))
            return false;
    }
    return true;
}

}  // namespace

bool walk_operation(const uint8_t* cell, OperationWalker& walker)
{
    int opcode = operation_opcode(cell);
    if (opcode < FIRST_OPCODE || opcode > LAST_OPCODE)
        return false;
    const OperationLayout& layout = *LAYOUT_INDEX[opcode - FIRST_OPCODE];
    int64_t n = operation_count(cell);
    if (n < layout.fewest || n > layout.most)
        return false;
    const uint8_t* operands = cell + OPERATION_FIRST_AT;
    StorageHandle operand_list = 0;
    bool in_cell = operation_count_byte(cell) <= 2;
    if (!in_cell) {
        operand_list = operation_operand_list(cell);
        if (!walker.visit_word({WordKind::LIST, operand_list, true, 0, 4}))
            return false;
        ListEntry entry = walker.enter_list(operand_list, n, layout.operands);
        if (entry != ListEntry::WALK)
            return entry == ListEntry::SKIP;  // its operands and their lists were walked with it
        operands = walker.list_words(operand_list, n);
        if (!operands)
            return false;
    }
    size_t letters = std::strlen(layout.operands);
    for (int64_t i = 0; i < n; i++) {
        char letter = layout.operands[i < static_cast<int64_t>(letters) ? i : letters - 1];
        uint32_t value = load_u32(operands + 4 * i);
        auto index = static_cast<int32_t>(in_cell ? 4 + 4 * i : i);
        if (!walker.visit_word({kind_of(letter), value, in_cell, operand_list, index}))
            return false;
        const ListShape* shape = shape_of(letter);
        if (shape && !walk_list(*shape, value, operands, i, walker))
            return false;
    }
    return true;
}
