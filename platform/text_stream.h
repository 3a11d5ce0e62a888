// Standard output as the original's text stream: every LF written goes out as CR LF.
#pragma once
#include <cstddef>
#include <cstdio>

void write_text_crlf(std::FILE* stream, const char* data, size_t n);
