// The run's journal: text collected in a 32 KB buffer that spills into heap chunks, and
// appended as one block to the log file when the run ends.
#pragma once
#include <cstdint>

#include "engine/values/buffer_sizes.h"

struct OutputChunk {
    OutputChunk* older;
    OutputChunk* newer;
    int32_t length;
    char text[1];  // length + 1 bytes, NUL-ended
};

constexpr int32_t JOURNAL_BUFFER_BYTES = buffer_size(32768, 64);
extern char journal_buffer[JOURNAL_BUFFER_BYTES];  // also the module loader's first text buffer
extern int32_t journal_used;
extern OutputChunk* journal_newest;
extern char journal_start_stamp[32];  // empty in console mode

// Appends up to len bytes (stopping at a NUL among them).
void journal_append(const char* text, int32_t len);
// Appends the journal block to the file at log_path; gives up with the journal-lock record
// after 50 attempts to open it.
void write_journal(const char* log_path);
// Drops what the journal holds without writing it.
void clear_journal();

// Attempts and the pause between them when the journal file is held by another process.
extern int journal_open_attempts;
extern int journal_retry_milliseconds;
