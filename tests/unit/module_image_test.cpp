// Compiled module images: expansion, placing with and without relocation, name replacement
// and merging, and the refusal of malformed images with nothing placed.
#include <cstring>
#include <functional>
#include <vector>

#include "engine/run/evaluator.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/global_variables.h"
#include "engine/run/scopes.h"
#include "engine/values/opcodes.h"
#include "host/module_image.h"
#include "tests/image_writer/module_image_writer.h"
#include "tests/unit/engine_fixture.h"

namespace {

// A growing byte buffer for building images. The methods return the object itself, so calls can be
// chained.
struct Bytes {
    std::vector<uint8_t> b;
    // Appends the least significant byte first: 0x02000001 becomes 01 00 00 02.
    Bytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& raw(const void* p, size_t n)
    {
        b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
};

// Writes tag, count and payload. The count is taken as given and not derived from the payload,
// which lets tests declare more than they supply.
Bytes section(uint32_t tag, uint32_t count, const Bytes& payload)
{
    Bytes s;
    s.u32(tag).u32(count).raw(payload.b.data(), payload.b.size());
    return s;
}

// Joins the sections, closes them with the end tag and puts two sizes in front: that of the
// expanded stream and that of the stream as stored. They are equal here because nothing is
// compressed.
std::vector<uint8_t> image_of(const std::vector<Bytes>& sections)
{
    Bytes stream;
    for (const Bytes& s : sections)
        stream.raw(s.b.data(), s.b.size());
    stream.u32(IMAGE_END).u32(0);
    Bytes out;
    out.u32(static_cast<uint32_t>(stream.b.size())).u32(static_cast<uint32_t>(stream.b.size()));
    out.raw(stream.b.data(), stream.b.size());
    return out.b;
}

// The image's own name table: the predefined names and "greeting" (id 53).
Bytes names_payload()
{
    // The predefined names come first, so they keep their ids, and the added name gets the next
    // one, 53.
    std::vector<std::string> texts(PREDEFINED_NAMES, PREDEFINED_NAMES + PREDEFINED_NAME_COUNT);
    texts.push_back("greeting");
    Bytes entries, pool;
    std::vector<NameIndexPair> index;
    for (uint32_t id = 0; id < texts.size(); id++) {
        const std::string& t = texts[id];
        auto n = static_cast<int32_t>(t.size());
        // The key is made from the length and a hash of the text. The last field is the offset of
        // the text in the pool, taken before the text is appended.
        NameEntry e{0, static_cast<uint8_t>(n), 0, name_key(n, name_hash24(t.data(), n)),
                    static_cast<uint32_t>(pool.b.size())};
        entries.raw(&e, 12);
        pool.raw(t.data(), t.size());
        // Two zero bytes follow each text in the pool, and later offsets count them.
        pool.b.push_back(0);
        pool.b.push_back(0);
        index.push_back({e.key, id});
    }
    // The index is ordered by key. The stable sort leaves names with equal keys in the order of
    // their ids.
    std::stable_sort(index.begin(), index.end(), [](auto& a, auto& b) { return a.key < b.key; });
    Bytes p = entries;
    for (auto& pair : index)
        p.u32(pair.key).u32(pair.id);
    // The payload is the 12-byte entries, the 8-byte index pairs, the size of the pool and the
    // pool.
    p.u32(static_cast<uint32_t>(pool.b.size())).raw(pool.b.data(), pool.b.size());
    return p;
}

// Three cells: the string "hi" (text in page 0), the integer 42, and greeting + 42.
std::vector<Bytes> sample_sections(uint32_t opcode = OP_ADD, int32_t string_length = 2)
{
    // Cells are 16 bytes each, so the three start at 0, 16 and 32.
    uint8_t cells[48] = {};
    uint8_t* text = cells;
    uint8_t* integer = cells + 16;
    uint8_t* add = cells + 32;
    // The first byte of a cell holds the type in its low four bits and the reference count above
    // them. 0x19 is a String with count 1, and the 0x12 and 0x1D below are an Integer and an
    // Operation.
    text[0] = 0x19;
    set_string_storage(text, 0);  // page 0, word 0
    set_string_capacity(text, string_length + 8);
    // The length comes from the parameter, while the storage always holds "hi". A large value thus
    // makes a text that reaches beyond its page.
    set_string_length(text, string_length);
    integer[0] = 0x12;
    set_integer_value(integer, 42);
    add[0] = 0x1D;
    // The high bit is the stop bit, and the rest is the module number, here 0.
    set_operation_module_byte(add, 0x80);
    set_operation_count_byte(add, 2);
    set_operation_opcode(add, static_cast<uint8_t>(opcode));
    // A name operand is the bare id. A cell operand, as on the next line, has its type in the top
    // byte: type 2, cell 1.
    set_operation_first(add, 53);           // the name greeting
    set_operation_second(add, 0x02000001);  // the integer cell
    set_operation_position_word(add, 3);
    Bytes cell_bytes, words, used;
    cell_bytes.raw(cells, sizeof cells);
    // One page of two words: the text with its zeros, then an empty word. The number of used words
    // in the page follows at the end.
    words.raw("hi\0\0", 4).u32(0);
    used.u32(2);
    Bytes w = words;
    w.raw(used.b.data(), used.b.size());
    // The relocation sections list positions counted in 4-byte words from the start of the cells.
    // Cell 2 starts at byte 32, so its bytes 4-7 are word 36 / 4 = 9. The code list at the end
    // names the String and the Operation.
    return {
        section(IMAGE_CELLS, 3, cell_bytes),
        section(IMAGE_FREE_WORDS, 2, w),
        section(IMAGE_NAMES, 54, names_payload()),
        section(IMAGE_GLOBALS, 1, Bytes().u32(53)),
        section(IMAGE_REMAP_CELL_NAMES, 1, Bytes().u32(9)),          // cell 2, bytes 4-7
        section(IMAGE_CELL_REFS_IN_CELLS, 1, Bytes().u32(10)),       // cell 2, bytes 8-11
        section(IMAGE_STORAGE_REFS_IN_CELLS, 1, Bytes().u32(1)),     // cell 0, bytes 4-7
        section(IMAGE_CODE, 2, Bytes().u32(0x09000000).u32(0x0D000002)),
    };
}

// Holds what a load fills in, the code list and the ids of the global names, so that the tests can
// inspect both.
class ModuleImage : public EngineTest {
protected:
    HandleList code{0, 0, 0, nullptr};
    // Inside the tests this hides the engine's variable of the same name, which is then written
    // ::globals.
    std::vector<uint32_t> globals;
    void TearDown() override
    {
        // The list is freed before the engine goes down.
        free_handle_list(&code);
        EngineTest::TearDown();
    }
    void load(const std::vector<uint8_t>& image)
    {
        // The bases are set before each load, so that the image is placed behind whatever the
        // engine holds at that moment.
        set_image_bases();
        load_module_image(image.data(), image.size(), &code, &globals);
    }
};

TEST_F(ModuleImage, ExpansionCodes)
{
    // This header goes in front of the coded bytes of each case.
    const uint8_t header[] = {0xF0, 0xF1, 0xF2, 0xF3, 1, 2, 0x80, 0x81, 0x01, 0x02, 3};
    // F0 05 gives five zero bytes, but F0 00 gives the byte F0 itself. F1 stands for two zeros,
    // and doubled it gives F1.
    const struct {
        std::vector<uint8_t> coded;
        std::vector<uint8_t> expanded;
    } cases[] = {
        {{0x41, 0xF1, 0x42}, {0x41, 0, 0, 0x42}},
        {{0xF0, 0x05}, {0, 0, 0, 0, 0}},
        {{0xF0, 0x00}, {0xF0}},
        {{0x80}, {0x01, 0, 0, 0}},
        {{0x81, 0x07}, {0, 0, 0, 0, 0x02}},
        {{0x81, 0x02}, {0x02, 0, 0}},
        {{0x81, 0xFE}, {0x81}},
        {{0xF1, 0xF1}, {0xF1}},
        {{0xF2, 0x00}, {0, 0, 0, 0}},
        {{0xF3}, {0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> coded(header, header + sizeof header);
        coded.insert(coded.end(), c.coded.begin(), c.coded.end());
        uint8_t out[16];
        int32_t n = expand_module_image(coded.data(), static_cast<int32_t>(coded.size()), out, sizeof out);
        // A negative result becomes an empty vector, so a refused expansion shows up as a failed
        // comparison and not as an invalid range.
        EXPECT_EQ(std::vector<uint8_t>(out, out + (n < 0 ? 0 : n)), c.expanded);
    }
    std::vector<uint8_t> too_long(header, header + sizeof header);
    too_long.push_back(0xF0);
    // F0 with 200 asks for 200 zeros where 16 bytes are available. The expansion must return -1
    // instead of writing on.
    too_long.push_back(200);
    uint8_t out[16];
    EXPECT_EQ(expand_module_image(too_long.data(), static_cast<int32_t>(too_long.size()), out, sizeof out), -1);
}

TEST_F(ModuleImage, FirstImageReplacesTheNameTableAndKeepsItsIds)
{
    load(image_of(sample_sections()));
    EXPECT_EQ(names.count, 54);
    EXPECT_STREQ(name_text(53), "greeting");
    ASSERT_EQ(code.count, 2);
    // With no cells or pages in place beforehand, the handles in the image are used as they stand.
    EXPECT_EQ(code.items[0], 0x09000000u);
    EXPECT_STREQ(string_text(code.items[0]), "hi");
    EXPECT_EQ(globals, std::vector<uint32_t>{53});
    const uint8_t* op = cell_ptr(code.items[1]);
    EXPECT_EQ(operation_operand(op, 0), 53u);
    EXPECT_EQ(integer_value(operation_operand(op, 1)), 42);
    EXPECT_EQ(operation_module_byte(op), 0x80);  // module 0, stop bit kept
    EXPECT_EQ(make_integer(1), 0x02000003u);  // the next cell follows the image's cells
}

TEST_F(ModuleImage, ImageAfterOtherCodeIsRelocatedAndItsNamesMerged)
{
    // These two names take ids 53 and 54. The image's "greeting" is 53 in its own table and must
    // become 55 here.
    intern_text("first", 5);
    intern_text("second", 6);
    // A block has 256 cells, so 300 Integers fill block 0 and part of block 1. The image starts at
    // block 2, which adds 0x200 to its handles.
    for (int i = 0; i < 300; i++)
        make_integer(i);  // blocks 0 and 1
    uint8_t* at;
    alloc_storage(100, &at);  // page 0
    // The loader puts the current module number into the Operations: stop bit 0x80 with module 4
    // gives 0x84. It is set back to 0 after the load.
    loading_module = 4;
    load(image_of(sample_sections()));
    loading_module = 0;
    uint32_t greeting = intern_text("greeting", 8);
    EXPECT_EQ(greeting, 55u);
    ASSERT_EQ(code.count, 2);
    EXPECT_EQ(code.items[0], 0x09000200u);
    EXPECT_STREQ(string_text(code.items[0]), "hi");
    const uint8_t* op = cell_ptr(code.items[1]);
    EXPECT_EQ(operation_module_byte(op), 0x84);
    EXPECT_EQ(operation_operand(op, 0), greeting);
    // Cell 1 of the image moved by two blocks: 0x02000001 + 0x200. The next check follows the
    // handle to the right Integer.
    EXPECT_EQ(operation_operand(op, 1), 0x02000201u);
    EXPECT_EQ(integer_value(operation_operand(op, 1)), 42);
    EXPECT_EQ(globals, std::vector<uint32_t>{greeting});
}

// The images differ from a sound one in a single respect each. All are loaded into the same
// engine, so anything left by one would still be seen after the next.
TEST_F(ModuleImage, MalformedImagesAreRefusedWithNothingPlaced)
{
    set_module_path(0, "bad.jo");
    // The sections are passed by value, so the replacement does not reach base and the cases stay
    // independent.
    auto with = [](std::vector<Bytes> sections, size_t i, Bytes replacement) {
        sections[i] = replacement;
        return image_of(sections);
    };
    // The positions used below follow the order in sample_sections: 0 cells, 1 free words, 3
    // globals, 5 cell references, 7 code.
    std::vector<Bytes> base = sample_sections();
    std::vector<std::vector<uint8_t>> images = {
        image_of(sample_sections(99)),                                      // opcode outside the table
        image_of(sample_sections(OP_ADD, 9000)),                               // text beyond the pages
        with(base, 5, section(IMAGE_CELL_REFS_IN_CELLS, 1, Bytes().u32(12))),  // position past the cells
        with(base, 7, section(IMAGE_CODE, 1, Bytes().u32(0x09000007))),     // code outside the cells
        with(base, 7, section(IMAGE_CODE, 1, Bytes().u32(0x08000000))),     // a handle of the wrong type
        with(base, 3, section(IMAGE_GLOBALS, 1, Bytes().u32(900))),         // a name id the image lacks
        with(base, 0, section(IMAGE_CELLS, 0x10000, Bytes())),              // count low part 0 with blocks
        with(base, 1, section(IMAGE_FREE_WORDS, 0x10000, Bytes())),         // section past the stream
    };
    for (size_t i = 0; i < images.size(); i++) {
        ScriptJump jump = expect_jump([&] { load(images[i]); });
        EXPECT_EQ(raised_message(jump), "PARSE ERROR 1165 (bad.jo:0) : ファイルオープン不正 'bad.jo'") << i;
        // No block, name or code entry has been added, so the checks must come before any placing.
        EXPECT_EQ(cell_blocks.current, -1) << i;
        EXPECT_EQ(names.count, 53) << i;
        EXPECT_EQ(code.count, 0) << i;
    }
    // Four bytes do not even hold the two sizes at the front.
    std::vector<uint8_t> short_image = {8, 0, 0, 0};
    expect_jump([&] { load(short_image); });
}

// Two cells, the integer 42 (handle 0x02000000) and an Operation of the given opcode, and
// the words of page 0 (storage handle i is word i). With more than two operands, ops_at
// names the operand list among the words.
std::vector<uint8_t> operation_image(uint8_t opcode, std::vector<uint32_t> operands, std::vector<uint32_t> words,
                                     uint32_t ops_at = 0)
{
    uint8_t cells[32] = {};
    uint8_t* operation = cells + 16;
    cells[0] = 0x12;
    set_integer_value(cells, 42);
    operation[0] = 0x1D;
    set_operation_module_byte(operation, 0x80);
    set_operation_count_byte(operation, static_cast<uint8_t>(operands.size()));
    set_operation_opcode(operation, opcode);
    // One or two operands lie in the cell itself. From three on, the cell holds the storage handle
    // of a list, which the caller has placed among the words.
    if (operands.size() > 2) {
        set_operation_operand_list(operation, ops_at);
    } else {
        for (size_t i = 0; i < operands.size(); i++)
            store_u32(operation + OPERATION_FIRST_AT + 4 * i, operands[i]);
    }
    Bytes cell_bytes, w;
    cell_bytes.raw(cells, sizeof cells);
    for (uint32_t v : words)
        w.u32(v);
    // The number of used words closes the page, as in sample_sections.
    w.u32(static_cast<uint32_t>(words.size()));
    return image_of({section(IMAGE_CELLS, 2, cell_bytes),
                     section(IMAGE_FREE_WORDS, static_cast<uint32_t>(words.size()), w),
                     section(IMAGE_CODE, 1, Bytes().u32(0x0D000001))});
}

// What a word of an Operation means depends on the opcode: cell, name, count, storage handle or
// plain number. Each refused case breaks one of these readings, most of them beside a sound case
// of the same opcode.
TEST_F(ModuleImage, OperationWordsAreCheckedByTheirOpcodesLayout)
{
    static constexpr uint32_t I = 0x02000000;  // the integer cell
    // Builds an argument list with its count in front: arguments(2) is {2, I, I}.
    auto arguments = [](uint32_t n) {
        std::vector<uint32_t> list(n + 1, I);
        list[0] = n;
        return list;
    };
    // A page has 1024 words, so a count of 2000 runs past it, handle 0x400 names the absent page
    // 1, and a catch list at word 1023 has room for its first word only. For try, a second operand
    // of 0 means that there is no catch list.
    const struct {
        const char* what;
        std::vector<uint8_t> image;
        bool placed;
    } cases[] = {
        {"call with its argument list", operation_image(OP_CALL, {I, 0}, {1, I}), true},
        {"argument count past the page", operation_image(OP_CALL, {I, 0}, {2000, I}), false},
        {"255 arguments", operation_image(OP_CALL, {I, 0}, arguments(255)), true},
        {"more arguments than a call takes", operation_image(OP_CALL, {I, 0}, arguments(256)), false},
        {"argument outside the cells", operation_image(OP_CALL, {I, 0}, {1, I + 5}), false},
        {"argument list outside the pages", operation_image(OP_CALL, {I, 0x400}, {1, I}), false},
        {"for with its clause list and (k << 16) | m", operation_image(OP_FOR, {0, 0, 0}, {I, I, I, 0, 0x10001, I}, 3), true},
        {"for clauses past the page", operation_image(OP_FOR, {0, 0, 0}, {I, I, I, 0, 0xFFFF0000, I}, 3), false},
        {"for ... of with its raw kind", operation_image(OP_FOR_OF, {0, 0, 0, 0}, {20, I, I, 2}, 0), true},
        {"try without catch", operation_image(OP_TRY, {I, 0}, {0}), true},
        {"try with its catch list", operation_image(OP_TRY, {I, 1}, {0, 20, I, 0}), true},
        {"catch name that is no name", operation_image(OP_TRY, {I, 1}, {0, I, I, 0}), false},
        {"catch list past the page", operation_image(OP_TRY, {I, 1023}, {0, 20, I, 0}), false},
        {"switch with its case table", operation_image(OP_SWITCH, {0, 0, 0, 0}, {3, 1, 0, 0, I, 0, I, I, 0, 6, 1}, 7), true},
        {"switch statements past the page", operation_image(OP_SWITCH, {0, 0, 0, 0}, {3, 5000, 0, 0, I, 0, I, I, 0, 6, 1}, 7), false},
        {"case table without its head", operation_image(OP_SWITCH, {0, 0, 0, 0}, {1, 1, 0, 0, I, 0, I, I, 0, 6, 1}, 7), false},
        {"? : with two operands", operation_image(OP_CONDITIONAL, {I, I}, {0}), false},
        {"opcode outside the list", operation_image(OPCODE_LAST + 1, {I}, {0}), false},
    };
    set_module_path(0, "ops.jo");
    for (const auto& c : cases) {
        // A sound image stays loaded, so the engine is started anew for each case. The code list
        // is emptied in between because TearDown has freed it.
        TearDown();
        code = {0, 0, 0, nullptr};
        SetUp();
        // Set after each start, since the refusal message has to name this file.
        set_module_path(0, "ops.jo");
        if (c.placed) {
            load(c.image);
            EXPECT_EQ(code.count, 1) << c.what;
        } else {
            ScriptJump jump = expect_jump([&] { load(c.image); });
            EXPECT_EQ(raised_message(jump), "PARSE ERROR 1165 (ops.jo:0) : ファイルオープン不正 'ops.jo'") << c.what;
            // A refused image must leave the engine without a single cell block.
            EXPECT_EQ(cell_blocks.current, -1) << c.what;
        }
    }
}

TEST_F(ModuleImage, CompressedImageIsExpandedFirst)
{
    std::vector<uint8_t> plain = image_of(sample_sections());
    // Code the stream with no codes at all: every byte stands for itself except 0 and the markers.
    std::vector<uint8_t> coded = {0xF0, 0xF1, 0xF2, 0xF3, 0, 0};
    // Starts behind the two sizes, which are never compressed.
    for (size_t i = 8; i < plain.size(); i++) {
        uint8_t b = plain[i];
        coded.push_back(b);
        // A marker byte that occurs as data is escaped: F1 to F3 by doubling, F0 by a following 0,
        // because F0 with another number would mean a run of zeros.
        if (b >= 0xF1 && b <= 0xF3)
            coded.push_back(b);
        else if (b == 0xF0)
            coded.push_back(0);
    }
    Bytes image;
    // The first size is that of the expanded stream and the second that of the coded bytes.
    image.u32(static_cast<uint32_t>(plain.size() - 8)).u32(static_cast<uint32_t>(coded.size()));
    image.raw(coded.data(), coded.size());
    load(image.b);
    ASSERT_EQ(code.count, 2);
    EXPECT_STREQ(string_text(code.items[0]), "hi");
}


// Code and data nested past the bound are refused with nothing placed, however the chain is
// made; at the bound they load, and their recursive evaluation fits the stack.
TEST_F(ModuleImage, NestingPastTheBoundIsRefused)
{
    // Both chains are tested because nesting can run through the operands of Operations as well as
    // through the elements of Arrays.
    for (NestedChain kind : {NestedChain::NEGATIONS, NestedChain::ARRAYS}) {
        TearDown();
        code = {0, 0, 0, nullptr};
        SetUp();
        set_module_path(0, "deep.jo");
        // One level more than allowed. check_module_image reports the refusal as a number, whereas
        // loading raises it as an error.
        std::vector<uint8_t> past = write_nested_image(kind, IMAGE_NESTING_LIMIT + 1);
        EXPECT_EQ(check_module_image(past.data(), past.size()), 1165);
        ScriptJump jump = expect_jump([&] { load(past); });
        EXPECT_EQ(raised_message(jump), "PARSE ERROR 1165 (deep.jo:0) : ファイルオープン不正 'deep.jo'");
        EXPECT_EQ(cell_blocks.current, -1);
        EXPECT_EQ(code.count, 0);

        // The image at the bound goes into the engine that has just refused the deeper one, which
        // also shows that the refusal left it usable.
        load(write_nested_image(kind, IMAGE_NESTING_LIMIT));
        ASSERT_EQ(code.count, 1);
        enter_run_phase();
        ValueHandle value = evaluate(code.items[0]);
        if (kind == NestedChain::NEGATIONS) {
            // The chain has IMAGE_NESTING_LIMIT - 1 negations around a true value: an odd number
            // gives false, an even number true.
            EXPECT_EQ(value, (IMAGE_NESTING_LIMIT - 1) % 2 == 1 ? VALUE_FALSE : VALUE_TRUE);
            continue;
        }
        int32_t levels = 0;  // the Arrays built anew, each holding the next
        // Follows the first element downwards. The innermost level is no Array and ends the loop,
        // so the count is one below the bound.
        for (ValueHandle at = value; value_type(at) == TYPE_ARRAY; levels++)
            at = load_u32(storage_ptr(array_items(at)));
        EXPECT_EQ(levels, IMAGE_NESTING_LIMIT - 1);
        // Releasing the outermost Array has to work through the whole chain as well.
        free_if_unreferenced(value);
    }
}



// Images written from source by the image writer, then changed in one place: the loader must
// refuse what the writer never makes.
class WrittenImage : public ModuleImage {
public:
    std::vector<uint8_t> image;
    // Byte offsets of the cells and of the storage words within image. They are found by write and
    // belong to the image it wrote last.
    size_t cells_at = 0, words_at = 0;
    int32_t cells = 0;

    void TearDown() override
    {
        // The locals and globals are cleared while the engine that owns their values is still
        // running.
        reset_locals();
        reset_globals();
        ModuleImage::TearDown();
    }
    // Writes source as an image in a fresh engine, then starts a fresh engine to load it in.
    void write(const std::string& source)
    {
        // Writing the image compiles the source in this engine and leaves names and cells behind.
        // The engine is therefore restarted before loading, and the globals are cleared first so
        // that none points into the old one.
        reset_globals();
        image = write_module_image(source, false);
        ASSERT_FALSE(image.empty());
        reset_globals();
        free_handle_list(&code);
        code = {0, 0, 0, nullptr};
        EngineTest::TearDown();
        EngineTest::SetUp();
        set_module_path(0, "app.jo");
        parse_line = 1;  // as load_module_file sets it
        // Walks the sections from behind the two sizes to find the cells and the words. Each one
        // starts with 8 bytes of tag and count.
        for (size_t at = 8; at + 8 <= image.size();) {
            uint32_t tag = load_u32(&image[at]), count = load_u32(&image[at + 4]);
            if (tag == IMAGE_END)
                break;
            // One word per entry holds for the sections that are not singled out below.
            size_t bytes = 4 * size_t{count};
            if (tag == IMAGE_CELLS) {
                cells_at = at + 8;
                // The high half of the count is the number of full blocks of 256 cells, and the
                // low half the cells of the last one: 0x10003 means 259.
                cells = static_cast<int32_t>((count >> 16) * 256 + (count & 0xFFFF));
                bytes = 16 * size_t(cells);
            } else if (tag == IMAGE_FREE_WORDS) {
                words_at = at + 8;
                // Pages are counted the same way, with 1024 words each, and one more word per page
                // gives its used count. A count of 0x10002 means 1026 words and two used counts.
                size_t words = (count >> 16) * 1024 + (count & 0xFFFF);
                bytes = 4 * (words + (count >> 16) + ((count & 0xFFFF) ? 1 : 0));
            } else if (tag == IMAGE_NAMES) {
                // Each name takes 20 bytes, 12 for its entry and 8 for its index pair. The size of
                // the text pool follows, then the pool itself.
                bytes = 20 * size_t{count} + 4 + load_u32(&image[at + 8 + 20 * size_t{count}]);
            }
            at += 8 + bytes;
        }
    }
    // Points into image, so it is no longer valid after the next write.
    uint8_t* cell(int32_t i) { return &image[cells_at + 16 * size_t(i)]; }
    // Takes the type from the cell and adds block and slot: cell 300 is slot 44 of block 1, which
    // gives 0x12C in the low part.
    ValueHandle handle_of(int32_t i) { return make_handle(cell(i)[0] & 15, static_cast<uint32_t>(i / 256) << 8 | (i % 256)); }
    // The n-th live cell (from 0) of the type, and for Operations of the opcode.
    int32_t find_cell(int type, int opcode = -1, int n = 0)
    {
        // The countdown of n stands last in the condition, so it moves on matching cells alone.
        // With n = 1, the first match is passed over and the second returned.
        for (int32_t i = 0; i < cells; i++)
            if (cell(i)[0] != FREE_CELL_BYTE && (cell(i)[0] & 15) == type && (opcode < 0 || operation_opcode(cell(i)) == opcode) && n-- == 0)
                return i;
        // Marks the test as failed but lets it go on with cell 0, since a value has to be
        // returned.
        ADD_FAILURE() << "no such cell";
        return 0;
    }
    // A storage handle has the word in its low ten bits and the page in the ten above: 1027 is
    // word 3 of page 1, at byte 4108 of the words.
    uint8_t* storage(StorageHandle s) { return &image[words_at + 4 * (((s >> 10) & 1023) * 1024 + (s & 1023))]; }
    // Requires the same verdict from the check alone and from a load, and then that the load
    // placed neither cells nor code. The line in the message is 1 because write sets parse_line.
    void expect_refused(const char* what)
    {
        EXPECT_EQ(check_module_image(image.data(), image.size()), 1165) << what;
        ScriptJump jump = expect_jump([&] { load(image); });
        EXPECT_EQ(raised_message(jump), "PARSE ERROR 1165 (app.jo:1) : ファイルオープン不正 'app.jo'") << what;
        EXPECT_EQ(cell_blocks.current, -1) << what;
        EXPECT_EQ(code.count, 0) << what;
    }
};

TEST_F(WrittenImage, UnchangedImageIsSound)
{
    // The source brings together nested literals, a template, a default parameter, try, switch and
    // for, so that a check that is too strict shows here. Its four statements give four entries of
    // code.
    write("var a = [1, {k: 2}], s = `t ${a[0]}`;\nfunction f(x, y = 2) { var z = x; try { z = y; } catch (e) { z = 0; } return z; }\n"
          "switch (f(1)) { case 1: s = 'one'; break; default: s = 'other'; }\nfor (var i = 0; i < 2; i++) s = s + f(i, 3);");
    EXPECT_EQ(check_module_image(image.data(), image.size()), 0);
    load(image);
    EXPECT_EQ(code.count, 4);
}

// Evaluating or walking such a cycle would never come to an end. The cases close it through
// operands, an argument list, a function body and Array elements.
TEST_F(WrittenImage, CodeThatReachesItselfIsRefused)
{
    const struct {
        const char* what;
        const char* source;
        std::function<void(WrittenImage&)> change;
    } cases[] = {
        {"an operand that is its own Operation", "var x = 1 + 2;",
         [](WrittenImage& t) {
             int32_t add = t.find_cell(TYPE_OPERATION, OP_ADD);
             set_operation_first(t.cell(add), t.handle_of(add));
         }},
        {"an inner Operation naming the outer one", "var x = (1 + 2) * 3;",
         [](WrittenImage& t) {
             set_operation_second(t.cell(t.find_cell(TYPE_OPERATION, OP_ADD)), t.handle_of(t.find_cell(TYPE_OPERATION, OP_MULTIPLY)));
         }},
        {"a call argument naming its call", "var x = f(1, 2);",
         [](WrittenImage& t) {
             int32_t call = t.find_cell(TYPE_OPERATION, OP_CALL);
             // The list starts with its count, so the first argument is 4 bytes in.
             store_u32(t.storage(operation_second(t.cell(call))) + 4, t.handle_of(call));
         }},
        {"a function body naming its function", "function f() { return 1; }",
         [](WrittenImage& t) {
             int32_t ret = t.find_cell(TYPE_OPERATION, OP_RETURN);
             set_operation_first(t.cell(ret), t.handle_of(t.find_cell(TYPE_FUNCTION)));
         }},
        {"an Array literal holding itself", "var a = [1, 2];",
         [](WrittenImage& t) {
             int32_t array = t.find_cell(TYPE_ARRAY);
             // Array items have no count in front, so the first word is already an element.
             store_u32(t.storage(array_items(t.cell(array))), t.handle_of(array));
         }},
    };
    for (const auto& c : cases) {
        write(c.source);
        // The image must be sound before the change, so that the refusal can be put down to the
        // change.
        ASSERT_EQ(check_module_image(image.data(), image.size()), 0) << c.what;
        c.change(*this);
        expect_refused(c.what);
    }
}

TEST_F(WrittenImage, CellsArePermanentWhateverCountTheImageGives)
{
    // The literal "ab" is used in all three rounds of the loop, so it must survive its first use.
    write("var out = \"\";\nfor (var i = 0; i < 3; i++) { var t = \"ab\"; t = [i]; out = out + \"ab\"; }");
    for (int32_t i = 0; i < cells; i++)
        if ((cell(i)[0] & 15) == TYPE_STRING)
            cell(i)[0] = TYPE_STRING;  // count 0: a temporary, freed after its first use
    load(image);
    // Goes over all cells placed: 256 in each full block, and those below next_slot in the last
    // one. The reference count is the upper half of the first byte.
    for (int32_t b = 0; b <= cell_blocks.current; b++)
        for (int32_t s = 0; s < (b == cell_blocks.current ? cell_blocks.next_slot : 256); s++)
            EXPECT_EQ(cell_blocks.blocks[b][16 * s] >> 4, REF_PERMANENT);
    enter_run_phase();
    for (int32_t i = 0; i < code.count; i++)
        free_if_unreferenced(evaluate(code.items[i]));
    ValueHandle out = ::globals.slots[find_global(intern_text("out", 3))].value;
    // Three rounds append "ab" each. A freed literal would show up as a different text.
    EXPECT_STREQ(string_text(out), "ababab");
}

TEST_F(WrittenImage, StringTextEndsInsideItsStorage)
{
    write("var s = \"abc\";");
    uint8_t* c = cell(find_cell(TYPE_STRING));
    uint8_t* text = storage(string_storage(c));
    // Makes sure that storage() has found the right place before a byte there is changed.
    ASSERT_EQ(std::string(reinterpret_cast<char*>(text)), "abc");
    text[3] = 'd';  // the zero byte after the text
    expect_refused("a text without its zero byte");
    // The first image is spoilt by now, so a new one is written for the second case.
    write("var s = \"abc\";");
    set_string_length(cell(find_cell(TYPE_STRING)), 40000);
    expect_refused("a length past the pages");
}

// Every other word that names something: names in range, the function's own name list,
// storage that containers and code lists do not share.
TEST_F(WrittenImage, NamesAndStorageAreTheImagesOwn)
{
    const struct {
        const char* what;
        const char* source;
        std::function<void(WrittenImage&)> change;
    } cases[] = {
        {"a variable name past the name table", "x = 1;",
         [](WrittenImage& t) { set_operation_first(t.cell(t.find_cell(TYPE_OPERATION, OP_ASSIGN)), 5000); }},
        {"an object's class name past the name table", "var o = {a: 1};",
         [](WrittenImage& t) { set_object_class_name(t.cell(t.find_cell(TYPE_OBJECT)), 5000); }},
        {"a member key past the name table", "var o = {a: 1};",
         [](WrittenImage& t) { set_pair_key(t.storage(object_pairs(t.cell(t.find_cell(TYPE_OBJECT)))), 0, 5000); }},
        {"a parameter that is a cell", "function f(a) { var b; return a; }",
         [](WrittenImage& t) {
             // The first word of the function's name list is its first parameter. A cell is
             // accepted there as the `=` node of a default, but a return Operation is none.
             store_u32(t.storage(function_names(t.cell(t.find_cell(TYPE_FUNCTION)))), t.handle_of(t.find_cell(TYPE_OPERATION, OP_RETURN)));
         }},
        {"a hoisted local past the name table", "function f(a) { var b; return a; }",
         [](WrittenImage& t) { store_u32(t.storage(function_names(t.cell(t.find_cell(TYPE_FUNCTION)))) + 4, 5000); }},
        {"a default that is no `=` node", "function f(a = 1) { return a; }",
         [](WrittenImage& t) {
             uint8_t* function = t.cell(t.find_cell(TYPE_FUNCTION));
             // A parameter with a default is given by the handle of its `=` node. The low byte is
             // enough to find the cell, as this short source stays within block 0.
             uint32_t entry = load_u32(t.storage(function_names(function)));
             set_operation_opcode(t.cell(static_cast<int32_t>(entry & 0xFF)), OP_ADD);
         }},
        {"two Arrays growing into one storage", "var a = [1], b = [2];",
         [](WrittenImage& t) {
             // Gives the second Array the storage of the first. Writing or growing one would then
             // change the elements of the other.
             set_array_items(t.cell(t.find_cell(TYPE_ARRAY, -1, 1)), array_items(t.cell(t.find_cell(TYPE_ARRAY))));
         }},
        {"an Array growing into an argument list", "var a = [1]; f(1, 2);",
         [](WrittenImage& t) {
             // Here the Array would share its words with the argument list of the call, so storing
             // an element could overwrite the code.
             set_array_items(t.cell(t.find_cell(TYPE_ARRAY)), operation_second(t.cell(t.find_cell(TYPE_OPERATION, OP_CALL))));
         }},
    };
    for (const auto& c : cases) {
        write(c.source);
        // As with the cycles, the written image is checked first, so that the single change is
        // what gets refused.
        ASSERT_EQ(check_module_image(image.data(), image.size()), 0) << c.what;
        c.change(*this);
        expect_refused(c.what);
    }
}

}  // namespace
