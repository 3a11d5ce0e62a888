// Records that scripts send to the front end: named values (s), Arrays (A) and Objects (H)
// with their nested records, alerts, and the counters that the completion record reports.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/values/buffer_sizes.h"
#include "engine/values/value_cells.h"
#include "host/journal.h"

// Records written by the script statements, in the order the completion record gives them.
struct FrontRecordCounters {
    int32_t arrays;  // A
    int32_t hashes;  // H
    int32_t values;  // s, alerts included
    int32_t tables;  // Z and Y
};
extern FrontRecordCounters FRONT_RECORD_COUNTERS;
extern int32_t nested_record_counter;

constexpr int32_t RECORD_BUFFER_BYTES = buffer_size(4096, 64);

// The text of one A or H record: a 4096-byte buffer that spills into chunk nodes.
struct RecordText {
    char buffer[RECORD_BUFFER_BYTES];
    int32_t used = 0;
    OutputChunk* newest = nullptr;
    RecordText() = default;
    RecordText(const RecordText&) = delete;
    RecordText& operator=(const RecordText&) = delete;
    ~RecordText();
};

// The completion record: "C" and the four counters as CountedNumbers.
void write_completion_record();

// Writes script-statement output and flushes; writes nothing in console mode.
void front_write(const char* text, size_t n);
// Appends text by the spill rule: into the buffer while it fits with 4 bytes to spare,
// otherwise the buffer and the text together become the newest node.
void append_chunked_text(RecordText& record, const char* text, int32_t n);
// Writes the record's nodes, oldest first, then its buffer, through front_write.
void write_record_text(RecordText& record);

// Appends the element field of value, writing a nested A or H record first for an Array or
// an Object. Raises 1215 for a kind that has no element field, and for containers nested
// CONTAINER_DEPTH_LIMIT deep (a container that holds itself).
void encode_front_field(ValueHandle value, RecordText& record);
// One A record of an Array, and one H record of an Object; name_field is an encoded name.
// A record goes out whole or not at all: when an element raises, the nested records already
// complete stay written and the record itself is dropped.
void send_array_record(const char* name_field, int32_t name_length, ValueHandle array);
void send_hash_record(const char* name_field, int32_t name_length, ValueHandle object);
// The record sendToFront writes for a value under a name: s, A or H; raises 1330 or 1335
// before anything is written for a value that cannot be sent.
void send_named_value(const char* name, ValueHandle value);
// The alert record of undefined, a String or an Error value; raises 1340 otherwise.
void send_alert(ValueHandle value);

// The Integer and Float fields of responses: 'N' + length with the "%d" text, 'a' + length
// with the "%g" text. out holds at least 40 bytes; the field's length is returned.
int32_t write_integer_field(int32_t value, char* out);
int32_t write_float_field(double value, char* out);
