// Text-mode output: LF becomes CR LF, all other bytes pass unchanged.
#include "platform/text_stream.h"

#include <cstring>

void write_text_crlf(std::FILE* stream, const char* data, size_t n)
{
    while (n > 0) {
        const void* lf = std::memchr(data, '\n', n);
        size_t run = lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : n;
        if (run)
            std::fwrite(data, 1, run, stream);
        if (!lf)
            return;
        std::fwrite("\r\n", 1, 2, stream);
        data += run + 1;
        n -= run + 1;
    }
}
