// Reserved-word lookup: most words stand in one table per first letter, in columns of fixed
// width; break, if, let, var, while, openDb and alertToFront are compared directly.
#include "engine/compile/reserved_words.h"

#include <cstring>

#include "engine/compile/builtin_statements.h"
#include "engine/values/character_classes.h"
#include "engine/compile/declarations.h"
#include "engine/compile/source_scanner.h"
#include "engine/compile/statement_compiler.h"

namespace {

// Maps the reserved word at a text position to an index from 0 to 67, and that index to the parser
// of its construct. lookup_reserved_word picks the candidate by the first letter alone: either the
// single directly compared word of that letter, or the keyword table that find_table_keyword
// searches. The index then serves STATEMENT_HANDLERS and is_statement_word, so the tables, the
// direct words, the handler array and the list of statement words must agree on the numbering. A
// failed lookup gives -1 and leaves the cursor where it was, so the caller can read the same text
// as something else.
struct KeywordTable {
    char letter;
    int width;
    int longest;
    int first;
    const char* columns;
};

// Each word starts a column and is padded with blanks to the column width; its index is the
// table's first index plus its column number.
constexpr char C_WORDS[] =
    "closeDb   "  // 17
    "const     "  // 18
    "continue  "; // 19
constexpr char D_WORDS[] =
    "do                  "   // 20
    "decodeURI           "   // 21
    "decodeURIComponent  ";  // 22
// Column order matters where one word begins another: encodeURI must stand before
// encodeURIComponent, because the search stops at the first occurrence and then requires a blank
// after it. In the reverse order encodeURI would be found inside the longer word and refused.
constexpr char E_WORDS[] =
    "eval                "   // 23
    "execute             "   // 24
    "encodeURI           "   // 25
    "encodeURIComponent  ";  // 26
constexpr char F_WORDS[] =
    "for       "   // 27
    "function  ";  // 28
// The same rule puts mongo_find before mongo_find_hash and mongo_collection_name before
// mongo_collection_names. The longest words here have 23 letters, which leaves one blank in a
// column of 24.
constexpr char M_WORDS[] =
    "mongo_find              "   // 43
    "mongo_count             "   // 44
    "mongo_insert            "   // 45
    "mongo_update_one        "   // 46
    "mongo_update_many       "   // 47
    "mongo_delete_one        "   // 48
    "mongo_delete_many       "   // 49
    "mongo_drop_collection   "   // 50
    "mongo_transaction       "   // 51
    "mongo_rename_collection "   // 52
    "mongo_get_collection    "   // 53
    "mongo_collection_name   "   // 54
    "mongo_use_db            "   // 55
    "mongo_current_db        "   // 56
    "mongo_drop_db           "   // 57
    "mongo_collection_names  "   // 58
    "mongo_get_database      "   // 59
    "mongo_rollback          "   // 60
    "mongo_commit            "   // 61
    "mongo_find_hash         "   // 62
    "mongo_aggregate         "   // 63
    "mongo_create_collection "   // 64
    "mongo_exists_collection "   // 65
    "mongoc_read_command     "   // 66
    "mongoc_write_command    ";  // 67
constexpr char P_WORDS[] =
    "parseInt    "   // 40
    "parseFloat  ";  // 41
constexpr char R_WORDS[] =
    "return            "   // 3
    "record_map        "   // 4
    "record_hash       "   // 5
    "redis_command     "   // 6
    "redis_aggregate   "   // 7
    "redis_keys        "   // 8
    "redis_get         "   // 9
    "redis_execute     "   // 10
    "redis_delete      "   // 11
    "redis_lremove     "   // 12
    "redis_linsert     ";  // 13
// select must remain the first column, and selectHash must precede selectHashToFront. A new word
// that also occurs inside an earlier column would be hit there first and never recognised.
constexpr char S_WORDS[] =
    "select            "   // 29
    "selectHash        "   // 30
    "selectInto        "   // 31
    "selectToFront     "   // 32
    "selectHashToFront "   // 33
    "sendToFront       "   // 34
    "switch            "   // 35
    "selectExists      "   // 36
    "sql_aggregate     ";  // 37
constexpr char T_WORDS[] =
    "throw   "   // 38
    "try     ";  // 39

// The index comes from the byte offset divided by the width, so one blank too few or too many
// would shift the words after it off their column starts. These checks tie each length, without
// the closing NUL, to width times number of words.
static_assert(sizeof C_WORDS - 1 == 10 * 3);
static_assert(sizeof D_WORDS - 1 == 20 * 3);
static_assert(sizeof E_WORDS - 1 == 20 * 4);
static_assert(sizeof F_WORDS - 1 == 10 * 2);
static_assert(sizeof M_WORDS - 1 == 24 * 25);
static_assert(sizeof P_WORDS - 1 == 12 * 2);
static_assert(sizeof R_WORDS - 1 == 18 * 11);
static_assert(sizeof S_WORDS - 1 == 18 * 9);
static_assert(sizeof T_WORDS - 1 == 8 * 2);

// Each row gives letter, width, longest word, first index and columns. longest must stay below
// width so that at least one blank ends each word, and the index ranges of the rows must not
// overlap each other or the direct words.
constexpr KeywordTable KEYWORD_TABLES[] = {
    {'c', 10, 8, 17, C_WORDS},  {'d', 20, 18, 20, D_WORDS}, {'e', 20, 18, 23, E_WORDS},
    {'f', 10, 8, 27, F_WORDS},  {'m', 24, 23, 43, M_WORDS}, {'p', 12, 10, 40, P_WORDS},
    {'r', 18, 15, 3, R_WORDS},  {'s', 18, 17, 29, S_WORDS}, {'t', 8, 5, 38, T_WORDS},
};

// A word that is alone under its first letter, compared in place instead of searched for in
// columns.
struct DirectWord {
    char letter;
    const char* word;
    int index;
};
// No letter may occur twice here or also in KEYWORD_TABLES: lookup_reserved_word returns at the
// first entry with a matching letter, whether or not the word itself matches.
constexpr DirectWord DIRECT_WORDS[] = {
    {'a', "alertToFront", 42}, {'b', "break", 0}, {'i', "if", 1}, {'l', "let", 2},
    {'o', "openDb", 16},       {'v', "var", 14},  {'w', "while", 15},
};

}  // namespace

// The position in this array is the word's index, so an entry can't be moved or inserted without
// renumbering the tables above. If a word were added to the count without an entry, the array
// would end in a null pointer.
const StatementParser STATEMENT_HANDLERS[RESERVED_WORD_COUNT] = {
    parse_break,                 // 0 break
    parse_if,                    // 1 if
    parse_let,                   // 2 let
    parse_return,                // 3 return
    parse_record_map,            // 4 record_map
    parse_record_hash,           // 5 record_hash
    reject_reserved_keyword,     // 6 redis_command
    reject_reserved_keyword,     // 7 redis_aggregate
    reject_reserved_keyword,     // 8 redis_keys
    reject_reserved_keyword,     // 9 redis_get
    reject_reserved_keyword,     // 10 redis_execute
    reject_reserved_keyword,     // 11 redis_delete
    reject_reserved_keyword,     // 12 redis_lremove
    reject_reserved_keyword,     // 13 redis_linsert
    parse_var,                   // 14 var
    parse_while,                 // 15 while
    parse_open_db,               // 16 openDb
    parse_close_db,              // 17 closeDb
    parse_const,                 // 18 const
    parse_continue,              // 19 continue
    parse_do_while,              // 20 do
    parse_decode_uri,            // 21 decodeURI
    parse_decode_uri_component,  // 22 decodeURIComponent
    parse_eval,                  // 23 eval
    parse_execute,               // 24 execute
    parse_encode_uri,            // 25 encodeURI
    parse_encode_uri_component,  // 26 encodeURIComponent
    parse_for,                   // 27 for
    parse_function,              // 28 function
    parse_select,                // 29 select
    parse_select_hash,           // 30 selectHash
    parse_select_into,           // 31 selectInto
    parse_select_to_front,       // 32 selectToFront
    parse_select_hash_to_front,  // 33 selectHashToFront
    parse_send_to_front,         // 34 sendToFront
    parse_switch,                // 35 switch
    parse_select_exists,         // 36 selectExists
    parse_sql_aggregate,         // 37 sql_aggregate
    parse_throw,                 // 38 throw
    parse_try,                   // 39 try
    parse_parse_int,             // 40 parseInt
    parse_parse_float,           // 41 parseFloat
    parse_alert_to_front,        // 42 alertToFront
    reject_reserved_keyword,     // 43 mongo_find
    reject_reserved_keyword,     // 44 mongo_count
    reject_reserved_keyword,     // 45 mongo_insert
    reject_reserved_keyword,     // 46 mongo_update_one
    reject_reserved_keyword,     // 47 mongo_update_many
    reject_reserved_keyword,     // 48 mongo_delete_one
    reject_reserved_keyword,     // 49 mongo_delete_many
    reject_reserved_keyword,     // 50 mongo_drop_collection
    reject_reserved_keyword,     // 51 mongo_transaction
    reject_reserved_keyword,     // 52 mongo_rename_collection
    reject_reserved_keyword,     // 53 mongo_get_collection
    reject_reserved_keyword,     // 54 mongo_collection_name
    reject_reserved_keyword,     // 55 mongo_use_db
    reject_reserved_keyword,     // 56 mongo_current_db
    reject_reserved_keyword,     // 57 mongo_drop_db
    reject_reserved_keyword,     // 58 mongo_collection_names
    reject_reserved_keyword,     // 59 mongo_get_database
    reject_reserved_keyword,     // 60 mongo_rollback
    reject_reserved_keyword,     // 61 mongo_commit
    reject_reserved_keyword,     // 62 mongo_find_hash
    reject_reserved_keyword,     // 63 mongo_aggregate
    reject_reserved_keyword,     // 64 mongo_create_collection
    reject_reserved_keyword,     // 65 mongo_exists_collection
    reject_reserved_keyword,     // 66 mongoc_read_command
    reject_reserved_keyword,     // 67 mongoc_write_command
};

namespace {

// The words of statements proper: control flow, declarations and `switch`. The others build
// a value (the call-like words) or are refused, and begin an expression statement.
constexpr int STATEMENT_WORDS[] = {
    0,   // break
    1,   // if
    2,   // let
    3,   // return
    14,  // var
    15,  // while
    18,  // const
    19,  // continue
    20,  // do
    27,  // for
    28,  // function
    35,  // switch
    38,  // throw
    39,  // try
};

}  // namespace

// An index outside the list, including -1, gives false. parse_statement runs the handler directly
// only for listed words and sends the rest to the expression parser.
bool is_statement_word(int index)
{
    for (int word : STATEMENT_WORDS)
        if (word == index)
            return true;
    return false;
}

// Copies the run of letters and underscores at the cursor, finds it in the columns and turns its
// offset into an index. With selectHash the offset is 18 and the width 18, so the result is 29 + 1
// = 30. The cursor moves only on success.
int find_table_keyword(const char** cursor, const char* table, int width, int longest, int first)
{
    const char* text = *cursor;
    char word[32];
    int n = 0;
    // Both bounds are needed: width ends the copy for long identifiers, and the buffer size keeps
    // a byte free for the NUL whatever width is passed.
    while (n < width && n < static_cast<int>(sizeof word) - 1 && (is_letter_byte(text[n]) || text[n] == '_')) {
        word[n] = text[n];
        n++;
    }
    word[n] = 0;
    // An empty word has to be refused here, since strstr finds an empty string at offset 0 and the
    // first column would be considered. The upper bound spares the search for words that can't
    // match.
    if (n == 0 || n > longest)
        return -1;
    const char* found = std::strstr(table, word);
    if (!found)
        return -1;
    auto offset = static_cast<int>(found - table);
    // The remainder rejects a hit in the middle of a column, and the blank rejects a mere
    // beginning of a word: mongo_get is found at the start of the mongo_get_collection column but
    // is followed by an underscore.
    if (offset % width != 0 || found[n] != ' ')
        return -1;  // only the first occurrence is tried
    // The copied run stops before a digit, so without this test for1 would be taken as the word
    // for followed by 1.
    if (is_ascii_digit(text[n]))
        return -1;
    *cursor = text + n;
    return first + offset / width;
}

int lookup_reserved_word(const char** cursor)
{
    char letter = **cursor;
    for (const DirectWord& direct : DIRECT_WORDS) {
        if (direct.letter != letter)
            continue;
        // A letter that has a direct word has no table, so a mismatch such as variable for var is
        // final. is_whole_word looks at the byte after the word, which also keeps longer
        // identifiers apart.
        if (!is_whole_word(*cursor, direct.word))
            return -1;
        *cursor += std::strlen(direct.word);
        return direct.index;
    }
    for (const KeywordTable& table : KEYWORD_TABLES)
        if (table.letter == letter)
            return find_table_keyword(cursor, table.columns, table.width, table.longest, table.first);
    return -1;
}
