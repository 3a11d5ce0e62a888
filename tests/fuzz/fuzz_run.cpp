// The in-process runs of the whole-program fuzz targets: each input goes through the real
// start-up (configuration file, command line) and the real console or request run, after
// every piece of state that one process run would start fresh with has been set back.
#include "tests/fuzz/fuzz_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/run/stack_depth.h"
#include "engine/run/completion.h"
#include "engine/values/control_stack.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/values/global_variables.h"
#include "engine/compile/module_compiler.h"
#include "engine/values/name_table.h"
#include "engine/run/scopes.h"
#include "engine/compile/source_scanner.h"
#include "engine/values/run_budget.h"
#include "engine/values/storage_areas.h"
#include "engine/values/value_cells.h"
#include "host/configuration.h"
#include "host/console_mode.h"
#include "host/db/connections.h"
#include "host/front_output.h"
#include "host/journal.h"
#include "host/module_loader.h"
#include "host/module_table.h"
#include "host/request_reader.h"
#include "host/request_run.h"
#include "host/response_stream.h"
#include "host/startup.h"

namespace {

std::string work_dir;

// The body of the current request, handed to the reader as standard input would be.
const uint8_t* body_data = nullptr;
size_t body_left = 0;

int32_t read_fuzz_body(char* out, int32_t n)
{
    size_t k = body_left < static_cast<size_t>(n) ? body_left : static_cast<size_t>(n);
    std::memcpy(out, body_data, k);
    body_data += k;
    body_left -= k;
    return static_cast<int32_t>(k);
}

// Everything a process run starts fresh with, except what start-up itself sets.
void reset_process_state()
{
    reset_storage_areas();
    reset_cell_blocks();
    clear_journal();
    clear_module_table();
    reset_compile_state();
    reset_globals();
    reset_locals();
    reset_configuration();
    if (top_level_list.owned)
        free_handle_list(&top_level_list);
    top_level_list.count = 0;
    modules_loaded = false;
    reclaim_mode = 0;
    compile_mark = 0;
    parse_line = 1;
    entry_call_running = 0;
    exception_pending = 0;
    pending_signal = 0;
    running_module = 0;
    running_position = 0;
    last_lookup_name = NO_LOOKUP_NAME;
    request = {nullptr, 0};
    entry_call_text = nullptr;
    entry_call_length = -1;
    token_echo = TokenEcho{};
    use_debugger_modules = true;
    request_refused = false;
    request_input_read = read_fuzz_body;
    FRONT_RECORD_COUNTERS = {};
    nested_record_counter = 0;
    loop_steps_left = FUZZ_LOOP_STEPS;
    storage_bytes_left = FUZZ_STORAGE_BYTES;
    reopen_response();
    mark_stack_start();
}

// The program's run as run_program does it, with the configuration in the working folder.
void run_program_in_process(std::vector<std::string> arguments)
{
    reset_process_state();
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());
    StartupResult startup;
    if (!run_startup_in(work_dir, argc, argv.data(), &startup))
        return;
    if (startup.form == REQUEST_FORM_CONSOLE)
        run_console_mode(startup.entry_call.c_str(), var_items.items);
    else
        run_request(argc, argv.data(), startup.form == REQUEST_FORM_COMMAND_LINE);
    rollback_all_connections();
    // A body past the static buffer is the reader's own allocation, which a process run
    // leaves to the end of the process.
    if (request.text != nullptr && request.length + 516 > 16384)
        std::free(request.text);
    request = {nullptr, 0};
}

}  // namespace

void prepare_fuzz_process()
{
    if (!work_dir.empty())
        return;
    char pattern[] = "/tmp/scriptrun-fuzz.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        std::abort();
    }
    work_dir = std::string(pattern) + "/";
    std::string mods = work_dir + "mods";
    if (mkdir(mods.c_str(), 0700) != 0) {
        std::perror(mods.c_str());
        std::abort();
    }
    std::FILE* config = std::fopen((work_dir + "QOLT.config").c_str(), "w");
    std::fprintf(config, "MODULE_DIR=%smods\n", work_dir.c_str());
    std::fclose(config);
    if (!std::getenv("SCRIPTRUN_FUZZ_STDOUT")) {  // set it to see a replayed run's output
        int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        close(null_fd);
    }
    setenv("TZ", "UTC", 1);
    unsetenv("GATEWAY_INTERFACE");
    unsetenv("REQUEST_METHOD");
    unsetenv("REMOTE_ADDR");
    unsetenv("HTTP_X_FORWARDED_FOR");
}

const std::string& fuzz_work_dir() { return work_dir; }

void write_module_file(const char* name, const uint8_t* data, size_t n)
{
    std::string path = work_dir + "mods/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        std::abort();
    }
    if (n)
        std::fwrite(data, 1, n, file);
    std::fclose(file);
}

FuzzInput split_fuzz_input(const uint8_t* data, size_t size)
{
    const void* line_feed = std::memchr(data, '\n', size);
    if (!line_feed)
        return {"main()", data, size};
    auto* after = static_cast<const uint8_t*>(line_feed) + 1;
    std::string entry(reinterpret_cast<const char*>(data), static_cast<size_t>(after - 1 - data));
    entry.resize(std::strlen(entry.c_str()));  // an argument ends at its first NUL
    return {entry, after, size - static_cast<size_t>(after - data)};
}

void run_console_in_process(const std::string& entry_call, const char* module_name)
{
    run_program_in_process({"scriptrun", "-e", entry_call, module_name});
}

void run_request_in_process(const uint8_t* body, size_t n)
{
    body_data = body;
    body_left = n;
    setenv("CONTENT_LENGTH", std::to_string(n).c_str(), 1);
    run_program_in_process({"scriptrun"});
}
