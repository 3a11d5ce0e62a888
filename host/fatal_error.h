// The fatal path: failures before the request is read end the process with the fatal record.
#pragma once

// Writes the response header (CGI form only), then the fatal record with message, appends
// the journal to the log file when one is configured, closes standard output and ends the
// process with exit code 0.
[[noreturn]] void raise_fatal_error(const char* message);

// The fatal record "S148555", the class digit, the byte length and the message as it stands.
void write_fatal_record(const char* message);
