// The start-up order of the program up to the request or the console mode.
#include "host/startup.h"

#include <cstdio>
#include <cstdlib>

#include "engine/values/control_stack.h"
#include "engine/values/errors.h"
#include "engine/values/name_table.h"
#include "engine/values/storage_areas.h"
#include "engine/run/stop_points.h"
#include "host/client_address.h"
#include "host/configuration.h"
#include "host/engine_connection.h"
#include "host/debugger_seams.h"
#include "host/journal.h"
#include "host/module_table.h"
#include "platform/clock.h"
#include "platform/program_path.h"

// Brings the process from launch to the point where a request or the console mode can begin.
// run_startup finds the program's directory and hands over to run_startup_in, which fills process
// globals in a fixed order: command line, journal stamp, configuration, client address, stop
// points. Later steps depend on earlier ones, above all the client address, which needs the
// configured proxies.
std::string program_dir;

namespace {

std::string environment_text(const char* name)
{
    // getenv gives null for an unset variable, which a std::string cannot be built from; unset and
    // empty look the same to callers.
    const char* value = std::getenv(name);
    return value ? value : "";
}

void append_client_ip_item()
{
    char item[64];
    std::snprintf(item, sizeof item, "'client_ip':'%d.%d.%d.%d'", client_address.octets[0],
                  client_address.octets[1], client_address.octets[2], client_address.octets[3]);
    var_items.items.emplace_back(item);
}

}  // namespace

std::string program_dir_from_path(const char* path)
{
    std::string text = path ? path : "";
    // Either separator counts and is kept: "/opt/x/run" gives "/opt/x/".
    size_t last = text.find_last_of("\\/");
    if (last == std::string::npos)
        return ".\\";
    return text.substr(0, last + 1);
}

bool run_startup(int argc, char** argv, StartupResult* result)
{
    std::string executable = executable_path();
    // argv[0] is the fallback when the system gives no executable path.
    return run_startup_in(program_dir_from_path(executable.empty() ? argv[0] : executable.c_str()), argc, argv,
                          result);
}

bool run_startup_in(const std::string& dir, int argc, char** argv, StartupResult* result)
{
    connect_engine();
    program_dir = dir;

    // The server's variables as the process received them; the trusted proxies that decide
    // between them come from the configuration.
    std::string remote_addr = environment_text("REMOTE_ADDR");
    std::string forwarded_for = environment_text("HTTP_X_FORWARDED_FOR");

    CommandLine line;
    // Ends the run before the configuration is read or any module path is added.
    if (!read_command_line(argc, argv, &line))
        return false;
    result->form = request_form;
    result->entry_call = line.entry_call;
    result->arguments_ignored = line.arguments_ignored;

    if (line.console) {
        // The console mode leaves the stamp empty; the request forms get the local start time.
        journal_start_stamp[0] = 0;
        // positional holds indexes into argv, not texts. With none given the message is printed
        // and start-up still goes on.
        for (int position : line.positional)
            add_module_path(argv[position], MODULE_KIND_SOURCE_PATH);
        if (line.positional.empty())
            std::fputs("ロードするJavaScriptのモジュールが指定されていません", stdout);
    } else {
        format_local_stamp(journal_start_stamp, sizeof journal_start_stamp);
    }

    result->configuration_path = choose_configuration_file(program_dir);
    reserve_null_storage_handle();  // handle 0 also means "none" in records: no record gets it
    prepare_error_fallback();
    seed_name_table();
    read_configuration_file(result->configuration_path.c_str());

    // Must follow read_configuration_file, which supplies trusted_proxy, and precede the client_ip
    // item, which prints the octets set here.
    set_client_address(choose_client_address_text(remote_addr.c_str(), forwarded_for.c_str(),
                                                  configuration.trusted_proxy.c_str()));
#if SCRIPTRUN_DEBUGGER
    if (client_address.address != 0)
        host_debugger_seams.call_back();
#endif
    // An address of 0 adds no client_ip item.
    if (client_address.address != 0)
        append_client_ip_item();
    fill_stop_point_flags();
    arm_host_catch_point();
    return true;
}
