// Journal buffer, its spill chunks and the write of the journal block to the log file.
#include "host/journal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/values/errors.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "host/response_stream.h"

// Text gathers in one fixed buffer. A piece that does not fit moves to a heap chunk together with
// the whole buffer, so the chunks from oldest to newest, followed by the buffer, hold the text in
// the order it was appended. write_journal sends them to the log file in that order between a
// start and an end line and leaves the journal empty, while clear_journal frees them unwritten.
// These globals are the shared state of all the functions here.
char journal_buffer[JOURNAL_BUFFER_BYTES];
int32_t journal_used = 0;
OutputChunk* journal_newest = nullptr;
char journal_start_stamp[32] = "";
int journal_open_attempts = 50;
int journal_retry_milliseconds = 100;

namespace {

OutputChunk* oldest_chunk()
{
    // Only the newest end of the chain is kept, so the oldest is found by walking back; null when
    // nothing has spilled.
    OutputChunk* chunk = journal_newest;
    while (chunk && chunk->older)
        chunk = chunk->older;
    return chunk;
}

// The journal-lock record: its message is written as it stands, not percent-encoded.
void write_journal_lock_record(const char* log_path)
{
    std::string message = std::string("open&lock of jounal file(") + log_path + ")";
    std::string length = std::to_string(message.size());
    std::string record = "S149999";
    // One character gives the number of digits in the length. For the path "run.log" the message
    // has 33 bytes, so "2", "33" and the message follow the prefix.
    record += static_cast<char>('0' + length.size());
    record += length;
    record += message;
    response_write(record.data(), record.size());
    response_flush();
}

}  // namespace

void journal_append(const char* text, int32_t len)
{
    if (len <= 0)
        return;
    // Chunks and file writes go by length, so a NUL kept here would end up in the log file.
    const void* nul = std::memchr(text, 0, static_cast<size_t>(len));
    if (nul)
        len = static_cast<int32_t>(static_cast<const char*>(nul) - text);
    if (len == 0)
        return;
    // The sum is widened to 64 bits so that a large len cannot overflow it. A piece that fails
    // this test is never split, even when it is longer than the buffer.
    if (static_cast<int64_t>(journal_used) + len + 4 < JOURNAL_BUFFER_BYTES) {
        std::memcpy(journal_buffer + journal_used, text, static_cast<size_t>(len));
        journal_used += len;
        return;
    }
    size_t bytes = offsetof(OutputChunk, text) + static_cast<size_t>(journal_used) + len + 1;
    // Allocated before any journal state changes, so a failed allocation leaves the text collected
    // so far in place.
    auto* chunk = static_cast<OutputChunk*>(std::malloc(bytes));
    if (!chunk)
        raise_eval_error(ERR_NO_MEMORY);
    std::memcpy(chunk->text, journal_buffer, static_cast<size_t>(journal_used));
    std::memcpy(chunk->text + journal_used, text, static_cast<size_t>(len));
    chunk->length = journal_used + len;
    chunk->text[chunk->length] = 0;
    chunk->older = journal_newest;
    chunk->newer = nullptr;
    if (journal_newest)
        journal_newest->newer = chunk;
    journal_newest = chunk;
    journal_used = 0;
}

void write_journal(const char* log_path)
{
    int fd = -1;
    // The pause falls only between attempts: 50 attempts at 100 ms wait 49 times, about 4.9
    // seconds.
    for (int attempt = 1; attempt <= journal_open_attempts; attempt++) {
        fd = open_exclusive_append(log_path);
        if (fd >= 0)
            break;
        if (attempt < journal_open_attempts)
            sleep_milliseconds(journal_retry_milliseconds);
    }
    if (fd < 0) {
        write_journal_lock_record(log_path);
        return;  // the journal stays in memory, unwritten
    }
    char line[128];
    int n = std::snprintf(line, sizeof line, "-----  start : %s  -----\n", journal_start_stamp);
    write_file_bytes(fd, line, static_cast<size_t>(n));
    for (OutputChunk* chunk = oldest_chunk(); chunk;) {
        // Read before the chunk is freed, since the link lies inside it.
        OutputChunk* newer = chunk->newer;
        write_file_bytes(fd, chunk->text, static_cast<size_t>(chunk->length));
        std::free(chunk);
        chunk = newer;
    }
    journal_newest = nullptr;
    if (journal_used > 0)
        write_file_bytes(fd, journal_buffer, static_cast<size_t>(journal_used));
    char stamp[32];
    format_local_stamp(stamp, sizeof stamp);
    n = std::snprintf(line, sizeof line, "\n=====  end : %s  ===== \n", stamp);
    write_file_bytes(fd, line, static_cast<size_t>(n));
    journal_used = 0;
    close_file(fd);
}

void clear_journal()
{
    for (OutputChunk* chunk = journal_newest; chunk;) {
        OutputChunk* older = chunk->older;
        std::free(chunk);
        chunk = older;
    }
    journal_newest = nullptr;
    journal_used = 0;
}
