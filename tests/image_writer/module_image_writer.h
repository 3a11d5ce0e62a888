// Test support: writes a source module as a compiled module image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Compiles source as module 0 in the current engine (which should be fresh: the image holds
// every cell, page and name the engine has) and returns it as an image, compressed when
// asked. Empty when an Operation does not fit its layout.
std::vector<uint8_t> write_module_image(const std::string& source, bool compressed);
