// The request: its body on standard input (or the command-line text), the response header,
// and the record stream that names the entry call, adds modules, echoes the token pair and
// binds data sections as globals.
#pragma once
#include <cstdint>
#include <string>

struct RequestText {
    char* text;
    int32_t length;
};
extern RequestText request;

// The last P record's text (in the request text) and its length; -1 until a P record.
extern const char* entry_call_text;
extern int32_t entry_call_length;

// The echoed token pair of a Q record: the key, and the digest when the key left room for it.
struct TokenEcho {
    std::string key;
    std::string digest;
    bool seen = false;
};
extern TokenEcho token_echo;
extern bool use_debugger_modules;

// CGI form: reads CONTENT_LENGTH bytes of standard input (a CR LF arrives as LF) and writes
// the response header. A malformed length or a body still short after 200 reads is fatal.
void read_request_body();
// Command-line form: the request text is a copy of text, cut to 16383 bytes.
void take_command_line_request(const char* text);
// Reads every record of the request text; modules are loaded at the first data section.
void read_request_records();
// The variables of a command-line request: name=value pieces separated by ';'.
void bind_command_line_variables(const char* text);

// Bytes read from standard input with the text-mode translation; 0 at the end of input.
using RequestInputRead = int32_t (*)(char* out, int32_t n);
extern RequestInputRead request_input_read;
