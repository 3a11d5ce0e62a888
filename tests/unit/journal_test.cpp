// Journal: spills, the block written to the log file and the lock that other processes hold.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/unit/engine_fixture.h"

namespace {

// Gives each test a log path in a new directory, so no test finds text that another one appended.
class JournalTest : public EngineTest {
protected:
    std::string path;
    void SetUp() override
    {
        EngineTest::SetUp();
        // mkdtemp replaces the X characters in place, which needs a writable array, not a pointer
        // to a literal.
        char dir[] = "/tmp/journal-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        path = std::string(dir) + "/run.log";
        std::snprintf(journal_start_stamp, sizeof journal_start_stamp, "2026/12/27 10:00:00");
    }
    // Times become "STAMP", because the end line carries the time of writing. A file that does not
    // exist reads as an empty text.
    std::string file_text()
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return std::regex_replace(s.str(), std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)"), "STAMP");
    }
    // Counts the spilled chunks by following the list from the newest to the oldest.
    int chunk_count()
    {
        int n = 0;
        for (OutputChunk* c = journal_newest; c; c = c->older)
            n++;
        return n;
    }
};

TEST_F(JournalTest, EmptyRunStillWritesStartAndEndLines)
{
    write_journal(path.c_str());
    EXPECT_EQ(file_text(), "-----  start : STAMP  -----\n\n=====  end : STAMP  ===== \n");
    // With an empty start stamp the start line keeps its blanks but shows no time. The second
    // block follows the first one, so the log is appended to, not replaced.
    journal_start_stamp[0] = 0;  // console mode
    write_journal(path.c_str());
    EXPECT_EQ(file_text(), "-----  start : STAMP  -----\n\n=====  end : STAMP  ===== \n"
                           "-----  start :   -----\n\n=====  end : STAMP  ===== \n");
}

TEST_F(JournalTest, AppendStopsAtNulAndSpillsAtTheLimit)
{
    // Five bytes are offered, but the zero at the third ends the text and two are stored.
    journal_append("ab\0cd", 5);
    EXPECT_EQ(journal_used, 2);
    journal_append("x", 0);
    std::string big(JOURNAL_BUFFER_BYTES - 7, 'b');  // 2 + big + 4 is one byte short of the buffer
    journal_append(big.data(), static_cast<int32_t>(big.size()));
    EXPECT_EQ(chunk_count(), 0);
    journal_append("c", 1);  // 1 + 4 more reaches the limit: buffer and text spill together
    EXPECT_EQ(chunk_count(), 1);
    EXPECT_EQ(journal_used, 0);
    // 2 + (JOURNAL_BUFFER_BYTES - 7) + 1 bytes make up the one chunk.
    EXPECT_EQ(journal_newest->length, JOURNAL_BUFFER_BYTES - 4);
}

TEST_F(JournalTest, SpillsAreWrittenInOrderBeforeTheBuffer)
{
    std::string expected;
    for (int i = 0; i < 5; i++) {
        // Each part is 20001 bytes and starts with its own digit, so a swapped, lost or doubled
        // part shows in the comparison.
        std::string part = std::to_string(i) + std::string(20000, static_cast<char>('a' + i));
        journal_append(part.data(), static_cast<int32_t>(part.size()));
        expected += part;
    }
    journal_append("tail", 4);
    expected += "tail";
    // At least two chunks are needed to test the order: the list starts at the newest, yet the
    // file must begin with the oldest.
    EXPECT_GE(chunk_count(), 2);
    write_journal(path.c_str());
    EXPECT_EQ(file_text(), "-----  start : STAMP  -----\n" + expected + "\n=====  end : STAMP  ===== \n");
    EXPECT_EQ(journal_newest, nullptr);
    EXPECT_EQ(journal_used, 0);
}

TEST_F(JournalTest, HeldFileGivesUpWithTheLockRecord)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    // flock ties the lock to this open of the file, so another open is locked out even within the
    // same process.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    journal_append("kept", 4);
    // A few short attempts keep the test brief. The settings are global and are put back below for
    // later tests.
    journal_open_attempts = 3;
    journal_retry_milliseconds = 1;
    testing::internal::CaptureStdout();
    write_journal(path.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    journal_open_attempts = 50;
    journal_retry_milliseconds = 100;
    close(fd);
    std::string message = "open&lock of jounal file(" + path + ")";
    // The record holds the number of digits in the length, the length, then the message: 53 bytes
    // are announced as "253".
    EXPECT_EQ(out, "S149999" + std::to_string(std::to_string(message.size()).size()) +
                       std::to_string(message.size()) + message);
    EXPECT_EQ(journal_used, 4);  // the journal stays in memory
    EXPECT_EQ(file_text(), "");
}

}  // namespace
