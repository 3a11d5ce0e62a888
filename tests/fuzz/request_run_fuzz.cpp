// libFuzzer target over request bodies: each input is the body of a CGI request, read by the
// request reader from the stand-in for standard input, its modules loaded from the folder of
// seed modules (tests/fuzz/build/request_modules, copied into the working folder at start)
// and run with its entry call. Loops stop after the fuzz build's budget.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/fuzz/fuzz_run.h"

namespace {

// Bodies past the reader's static buffer take a heap block that only the process end frees.
constexpr size_t BODY_LIMIT = 15000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    prepare_fuzz_process();
    std::filesystem::path modules = std::filesystem::path((*argv)[0]).parent_path() / "request_modules";
    if (const char* given = std::getenv("SCRIPTRUN_FUZZ_MODULES"))
        modules = given;
    (void)argc;
    if (std::filesystem::is_directory(modules))
        std::filesystem::copy(modules, fuzz_work_dir() + "mods",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > BODY_LIMIT)
        return 0;
    run_request_in_process(data, size);
    return 0;
}
