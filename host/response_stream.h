// The response stream on standard output: text mode under CGI (LF goes out as CR LF), plain
// in console mode, and closed once the run's records are out.
#pragma once
#include <cstddef>

void response_write(const char* data, size_t n);
void response_write_text(const char* text);
void response_flush();
// Flushes and closes standard output; nothing is written after it.
void close_response();
bool response_closed();
#if SCRIPTRUN_FUZZ
// In-process fuzz runs: close_response leaves standard output open, and this opens the
// stream again for the next run.
void reopen_response();
#endif

// The header line and blank line that open the response of the CGI form.
constexpr char RESPONSE_HEADER[] = "Content-type: text/plane;charset=UTF-8\n\n";
