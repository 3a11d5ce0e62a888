// libFuzzer target over module source texts: the first line of an input is the entry call,
// the rest the module's text, loaded, compiled and run by the console mode in-process (its
// top-level code, then the entry call). Raised errors are answers; anything the sanitizers
// see, a leak, an exit or a hang is a finding. Loops stop after the fuzz build's budget.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_run.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    prepare_fuzz_process();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input = split_fuzz_input(data, size);
    write_module_file("t.js", input.payload, input.payload_size);
    run_console_in_process(input.entry_call, "t.js");
    return 0;
}
