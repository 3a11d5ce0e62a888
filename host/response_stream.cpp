// Writes to standard output through the text-mode translation, and refuses writes once
// the stream has been closed.
#include "host/response_stream.h"

#include <cstdio>
#include <cstring>

#include "engine/values/errors.h"
#include "platform/text_stream.h"

namespace {
bool closed = false;
}

void response_write(const char* data, size_t n)
{
    if (closed)
        return;
    if (console_mode)
        std::fwrite(data, 1, n, stdout);
    else
        write_text_crlf(stdout, data, n);
}

void response_write_text(const char* text) { response_write(text, std::strlen(text)); }

void response_flush()
{
    if (!closed)
        std::fflush(stdout);
}

void close_response()
{
    if (closed)
        return;
    std::fflush(stdout);
#if !SCRIPTRUN_FUZZ
    std::fclose(stdout);
#endif
    closed = true;
}

#if SCRIPTRUN_FUZZ
void reopen_response() { closed = false; }
#endif

bool response_closed() { return closed; }
