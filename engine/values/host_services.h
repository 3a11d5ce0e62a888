// What the engine asks of the program that runs it: the journal that raised errors and
// console lines are written to, and the module paths that messages name. The host fills
// these in at start-up (connect_engine); until then journal text is dropped and every module
// is named "(null)".
#pragma once
#include <cstdint>

struct HostServices {
    // Appends up to length bytes of text to the run's journal, stopping at a NUL among them.
    void (*append_journal)(const char* text, int32_t length);
    // The path of module n, or "(null)" when no module has that number.
    const char* (*module_path)(int n);
};
extern HostServices host_services;
