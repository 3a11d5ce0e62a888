// The snippet of source or value text that error messages quote.
#pragma once

constexpr int SNIPPET_BUFFER_BYTES = 512;
extern char snippet_buffer[SNIPPET_BUFFER_BYTES];

// A NUL-ended copy of at most n characters of text, in snippet_buffer (valid until the next
// call). A line feed ends it; a character is its first byte and the bytes that byte announces.
const char* make_snippet(const char* text, int n);
