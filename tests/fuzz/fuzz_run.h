// What the whole-program fuzz targets share: one working folder per process, the engine and
// host state set back before every input, and in-process runs of the console mode and of a
// CGI request. Runs are bounded: a loop budget, and inputs split into an entry call line and
// a payload.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The loop iterations one run may take before every further iteration raises.
constexpr int64_t FUZZ_LOOP_STEPS = 20000;
// The run-phase storage blocks one run may take (freed ones still count).
constexpr int64_t FUZZ_STORAGE_BYTES = 16 << 20;

// Once per process: a fresh working folder under /tmp holding the configuration file and a
// "mods" folder for modules (the current directory stays, for libFuzzer's own paths),
// standard output to /dev/null (unless SCRIPTRUN_FUZZ_STDOUT is set), TZ=UTC.
void prepare_fuzz_process();
// The working folder, ending with '/'.
const std::string& fuzz_work_dir();

// Writes bytes to the file at path inside the working folder's "mods" folder.
void write_module_file(const char* name, const uint8_t* data, size_t n);

// Splits an input at its first line feed: the entry call text before it, the payload after.
// Without a line feed the entry call is "main()" and the whole input is the payload.
struct FuzzInput {
    std::string entry_call;
    const uint8_t* payload;
    size_t payload_size;
};
FuzzInput split_fuzz_input(const uint8_t* data, size_t size);

// The console mode over the module mods/name with the entry call text.
void run_console_in_process(const std::string& entry_call, const char* module_name);
// The CGI form over the request body: MODULE_DIR is the working folder's "mods".
void run_request_in_process(const uint8_t* body, size_t n);
