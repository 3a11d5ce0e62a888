// What each word of a compiled Operation holds: value handles, name ids, raw integers and
// the storage lists that some opcodes name, with the layout of each list. The image reader
// checks Operation cells by it and the image writer lists their relocatable words by it.
#pragma once
#include <cstdint>

#include "engine/values/storage_areas.h"

enum class WordKind : uint8_t {
    VALUE,  // a value handle: a name or constant, a cell, an error record
    NAME,   // a name id
    RAW,    // an integer: a count, an index, a flag
    LIST,   // the StorageHandle of a list (an operand list or a list an opcode names); 0 = none
};

struct OperationWord {
    WordKind kind;
    uint32_t value;
    bool in_cell;           // a word of the cell itself, else a word of the storage list
    StorageHandle storage;  // the list holding the word
    int32_t index;          // byte offset in the cell, or word index in the list
};

enum class ListEntry : uint8_t {
    WALK,    // visit the list's words
    SKIP,    // the list was walked before, read the same way: leave its words out
    REFUSE,  // end the walk
};

class OperationWalker {
public:
    // The n words of storage at list, or null when they are not all there to read.
    virtual const uint8_t* list_words(StorageHandle list, int64_t n) = 0;
    // One word of the Operation; false ends the walk.
    virtual bool visit_word(const OperationWord& word) = 0;
    // Called once for each list the walk reads whole, before its words: the n words at list,
    // read as reading says (the same pointer for the same way of reading).
    virtual ListEntry enter_list(StorageHandle, int64_t, const void* /*reading*/) { return ListEntry::WALK; }

protected:
    ~OperationWalker() = default;
};

// Visits every word of an Operation cell: the word naming its operand list (when it has
// one), each operand, and each word of the lists its operands name, a list word before the
// words of its list; enter_list comes between the two. False when the opcode is unknown,
// the operand count is outside what the compiler makes for the opcode, a list or a count in
// it does not fit (list_words gave null or a count is negative), or a visit or enter_list
// refused.
bool walk_operation(const uint8_t* cell, OperationWalker& walker);
