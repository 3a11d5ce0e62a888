// Scanning primitives over writable source text: comment blanking and the string-aware
// searches for a character and for a closing bracket. Nothing here allocates.
#pragma once

struct QuoteState {
    bool inside;
    char quote;  // the quote byte of the open literal when inside
};

// Whether pos lies inside a string literal that opens at or after start (start must lie
// outside any literal).
QuoteState is_inside_string(const char* start, const char* pos);
// The first c in text that is neither escaped by a backslash nor inside a literal.
char* find_unquoted_char(const char* text, char c);
// The close byte that matches an opening bracket just before text, or null.
char* find_closing_bracket(const char* text, char close, char open);
// Blanks block comments, then line comments, in place; LF bytes stay so that line numbers
// hold. Raises parse error 1580 on a block comment without its end.
void blank_comments(char* text);
// Whether the word stands at p as a whole word (the byte after it is no identifier byte).
bool is_whole_word(const char* p, const char* word);
