// Test support: writes a source module, or one chain of nested cells, as a compiled module
// image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Compiles source as module 0 in the current engine (which should be fresh: the image holds
// every cell, page and name the engine has) and returns it as an image, compressed when
// asked. Empty when an Operation does not fit its layout.
std::vector<uint8_t> write_module_image(const std::string& source, bool compressed);

enum class NestedChain : uint8_t {
    NEGATIONS,  // `!` Operations, each over the one before, down to the Integer 1
    ARRAYS,     // Array literals, each holding the one before, down to the Integer 1
    TEXT_CALLS, // String, decodeURI, decodeURIComponent, encodeURI and encodeURIComponent
                // Operations in turn, each over the one before, String over the Integer 1:
                // handlers with big frames
};

// An image whose one top-level statement is the outermost cell of a chain depth cells deep
// (depth >= 1): the Integer 1 at the bottom, then depth - 1 links of the kind, built word by
// word without the compiler. Every handle is listed for relocation.
std::vector<uint8_t> write_nested_image(NestedChain kind, int32_t depth);
