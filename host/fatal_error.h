// The fatal path: failures before the request is read end the process with the fatal record.
#pragma once

// Writes the response header (CGI form only), then the fatal record with message, appends
// the journal to the log file when one is configured, closes standard output and ends the
// process with exit code 0.
[[noreturn]] void raise_fatal_error(const char* message);
