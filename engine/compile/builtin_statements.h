// The reserved words that look like calls (database, front-end output, eval, parseInt,
// parseFloat and the URI coders), the refused redis_/mongo_ words, and switch.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// These parsers share one signature, so a caller can pick one by the reserved word and call it
// without knowing which it is. The text pointer stands just behind the word, and the result points
// behind what was consumed, where parsing goes on. The built Operation goes to *out and carries
// position; statement is used only to quote the source in errors. Wrong input raises instead of
// returning a marker, so a returned pointer means that *out is set.
char* parse_select(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_select_hash(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_select_into(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_select_exists(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_select_to_front(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_select_hash_to_front(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_execute(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_record_map(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_record_hash(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_sql_aggregate(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_open_db(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_close_db(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_send_to_front(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_alert_to_front(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_eval(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_parse_int(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_parse_float(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_decode_uri(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_decode_uri_component(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_encode_uri(char* text, ValueHandle* out, const char* statement, uint32_t position);
char* parse_encode_uri_component(char* text, ValueHandle* out, const char* statement, uint32_t position);
// Writes into text while parsing, so the buffer must be modifiable; the overwritten characters are
// back in place on a normal return. Its errors quote text, not statement.
char* parse_switch(char* text, ValueHandle* out, const char* statement, uint32_t position);
// Does not return and leaves *out untouched.
char* reject_reserved_keyword(char* text, ValueHandle* out, const char* statement, uint32_t position);
