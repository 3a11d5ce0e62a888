// The configuration file beside the program: its choice, its lines and keys, and the values
// they set once at start-up for the rest of the run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Configuration {
    char token_key[65] = "";        // TOKEN_KEY: a secret, never journaled or shown
    int32_t time_interval = 0;      // TIME_INTERVAL, seconds
    char log_file[256] = "";        // LOGFILE; empty: no journal file
    char module_dir[512] = "";      // MODULE_DIR, with '\' separators
    std::string module_dir_digest;  // the listing digest after ">>>" in MODULE_DIR; empty: none
    char debug_port[20] = "8777";   // DEBUG_PORT
    bool client_list_given = false; // CLIENT appeared (scriptrun-debug)
    std::vector<uint32_t> client_allow_list;
    std::string trusted_proxy;      // TRUSTED_PROXY: proxies whose X-Forwarded-For counts
};
extern Configuration configuration;

// The VAR items in file order, each a name:value member text, bound as globals once the
// modules are loaded; start-up appends the client_ip item.
struct VarItemList {
    std::vector<std::string> items;
};
extern VarItemList var_items;

// Every value back to its default and the item list emptied.
void reset_configuration();

// The names of the configuration files, in the order they are looked for.
constexpr const char* CONFIGURATION_FILE_NAMES[] = {"sqliteQOLT.config", "QOLT.config"};

// The configuration file in dir: "sqliteQOLT.config", else "QOLT.config"; fatal when
// neither exists.
std::string choose_configuration_file(const std::string& program_dir);
// Reads and applies every line; fatal when the file cannot be opened.
void read_configuration_file(const char* path);
// Applies one line (changed in place); a malformed value is fatal.
void apply_configuration_line(char* line);
// CLIENT: the addresses of value appended to client_allow_list; a bad one is fatal.
void read_client_allow_list(const char* value);
