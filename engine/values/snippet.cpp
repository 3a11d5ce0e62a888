// Snippets: whole characters up to a count, a line end or the buffer's limit.
#include "engine/values/snippet.h"

// make_snippet copies text here one character at a time, sized by announced_length, so a cut at
// the limit does not split a character.
char snippet_buffer[SNIPPET_BUFFER_BYTES];

namespace {
int announced_length(unsigned char b)
{
    if (b <= 0x7F)
        return 1;
    if (b >= 0xC0 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF7)
        return 4;
    if (b >= 0xF8 && b <= 0xFB)
        return 5;
    if (b >= 0xFC && b <= 0xFD)
        return 6;
    // Continuation bytes (0x80 to 0xBF), 0xFE and 0xFF start no character and count as one byte
    // each.
    return 1;
}
}  // namespace

const char* make_snippet(const char* text, int n)
{
    int used = 0;
    for (int count = 0; count < n && used < 510; count++) {
        unsigned char b = static_cast<unsigned char>(*text);
        if (b == 0)
            break;
        if (b == '\n') {
            // The '\r' of a "\r\n" line end was already copied, so it is taken back.
            if (used > 0 && snippet_buffer[used - 1] == '\r')
                used--;
            break;
        }
        int length = announced_length(b);
        // Keeps the last byte for the NUL: at 508 a three-byte character fits, a four-byte one
        // does not.
        if (used + length > 511)
            break;
        int i = 0;
        while (i < length && text[i] != 0) {
            snippet_buffer[used + i] = text[i];
            i++;
        }
        used += i;
        if (i < length)
            break;  // the text ended inside the character
        text += length;
    }
    snippet_buffer[used] = 0;
    return snippet_buffer;
}
