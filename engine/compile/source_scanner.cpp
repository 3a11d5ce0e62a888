// Comment blanking and the string-aware searches of the compiler. Literals are delimited by
// '"', '\'' or '`'; a quote preceded by an odd number of backslashes is escaped.
#include "engine/compile/source_scanner.h"

#include <cstring>

#include "engine/values/character_classes.h"
#include "engine/values/errors.h"

namespace {

bool is_quote_byte(char c) { return c == '"' || c == '\'' || c == '`'; }

[[noreturn]] void raise_bad_comment() { raise_parse_error(ERR_BAD_COMMENT); }

// The closing quote of a literal searched from `from`: the first quote byte preceded by an
// even number of backslashes, counted back no further than limit; null when none.
char* find_closing_quote(const char* from, char quote, const char* limit)
{
    for (const char* p = std::strchr(from, quote); p; p = std::strchr(p + 1, quote)) {
        int backslashes = 0;
        for (const char* b = p - 1; b >= limit && *b == '\\'; b--)
            backslashes++;
        if (backslashes % 2 == 0)
            return const_cast<char*>(p);
    }
    return nullptr;
}

}  // namespace

QuoteState is_inside_string(const char* start, const char* pos)
{
    const char* p = start;
    while (p < pos) {
        while (p < pos && !is_quote_byte(*p))
            p++;
        if (p >= pos)
            return {false, 0};
        const char* close = find_closing_quote(p + 1, *p, p + 1);
        if (!close || close >= pos)
            return {true, *p};
        p = close + 1;
    }
    return {false, 0};
}

char* find_unquoted_char(const char* text, char c)
{
    const char* q = text;
    for (;;) {
        const char* found = std::strchr(q, c);
        if (!found)
            return nullptr;
        QuoteState state = is_inside_string(q, found);
        if (state.inside) {
            // Inside a literal the quotes decide, so a backslash pair there escapes nothing.
            const char* close = find_closing_quote(found + 1, state.quote, found);
            if (!close)
                return nullptr;
            q = close + 1;
            continue;
        }
        if (found > text && found[-1] == '\\') {
            q = found + 1;  // outside literals a single backslash escapes; pairs are not counted
            continue;
        }
        return const_cast<char*>(found);
    }
}

char* find_closing_bracket(const char* text, char close, char open)
{
    // The next close and open found from an earlier point stay valid while the scan point
    // has not passed them, so each is searched again only once it is used up.
    int depth = 0;
    const char* p = text;
    const char* next_close = nullptr;
    const char* next_open = nullptr;
    bool open_exhausted = false;
    for (;;) {
        if (!next_close || next_close < p)
            next_close = find_unquoted_char(p, close);
        if (!open_exhausted && (!next_open || next_open < p)) {
            next_open = find_unquoted_char(p, open);
            open_exhausted = next_open == nullptr;
        }
        if (next_close && (!next_open || next_close < next_open)) {
            if (depth == 0)
                return const_cast<char*>(next_close);
            depth--;
            p = next_close + 1;
        } else if (next_open) {
            depth++;
            p = next_open + 1;
        } else {
            return nullptr;
        }
    }
}

void blank_comments(char* text)
{
    // Block comments first, so that a "/*" inside a line comment opens a block comment.
    char* scan = text;
    for (char* open = std::strstr(scan, "/*"); open; open = std::strstr(scan, "/*")) {
        QuoteState state = is_inside_string(scan, open);
        if (state.inside) {
            char* close = find_closing_quote(open, state.quote, open);
            if (!close)
                break;
            scan = close + 1;
            continue;
        }
        char* search = open + 2;
        char* end;
        for (;;) {
            end = std::strstr(search, "*/");
            if (!end)
                raise_bad_comment();
            QuoteState pair = is_inside_string(search, end);
            if (!pair.inside)
                break;
            char* close = find_closing_quote(end, pair.quote, end);
            if (!close)
                raise_bad_comment();
            search = close + 1;
        }
        for (char* p = open; p < end + 2; p++)
            if (*p != '\n')
                *p = ' ';
        scan = open;
    }
    scan = text;
    for (char* open = std::strstr(scan, "//"); open; open = std::strstr(scan, "//")) {
        QuoteState state = is_inside_string(scan, open);
        if (state.inside) {
            char* close = find_closing_quote(open, state.quote, open);
            if (!close)
                return;
            scan = close + 1;
            continue;
        }
        char* lf = std::strchr(open + 2, '\n');
        if (!lf) {
            *open = 0;
            return;
        }
        for (char* p = open; p < lf; p++)
            *p = ' ';
        scan = lf;
    }
}

bool is_whole_word(const char* p, const char* word)
{
    size_t n = std::strlen(word);
    return std::strncmp(p, word, n) == 0 && !is_identifier_byte(p[n]);
}
