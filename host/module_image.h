// Compiled module images: the section stream, its decompression, and the placing of an
// image's cells, Area Free pages, names, globals and top-level code. An image is checked
// whole before anything of it is placed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/values/handle_list.h"

constexpr uint32_t IMAGE_CELLS = 0x01000100;
constexpr uint32_t IMAGE_FREE_WORDS = 0x01000200;
constexpr uint32_t IMAGE_NAMES = 0x01000300;
constexpr uint32_t IMAGE_GLOBALS = 0x01000400;
constexpr uint32_t IMAGE_REMAP_CELL_NAMES = 0x01000500;
constexpr uint32_t IMAGE_CELL_REFS_IN_CELLS = 0x01000600;
constexpr uint32_t IMAGE_STORAGE_REFS_IN_CELLS = 0x01000700;
constexpr uint32_t IMAGE_REMAP_WORD_NAMES = 0x01000800;
constexpr uint32_t IMAGE_CELL_REFS_IN_WORDS = 0x01000900;
constexpr uint32_t IMAGE_STORAGE_REFS_IN_WORDS = 0x01000a00;
constexpr uint32_t IMAGE_CODE = 0x01000b00;
constexpr uint32_t IMAGE_END = 0xFFFFFFFF;

// The most cells on one path through an image's code and data (an Operation and its
// operands, a literal and its elements, a function and its body). One expression of the
// compiler's 1023 token slots nests about 1025 cells; the bound allows four such levels and
// keeps the recursive evaluation of a chain of small-frame Operations (`!`, `+`, members)
// well inside the half of the C stack that script calls leave free.
constexpr int32_t IMAGE_NESTING_LIMIT = 4096;

// Makes the next image start on fresh cell blocks and pages: B and P.
void set_image_bases();

// Expands S coded bytes into out, which holds capacity bytes. Returns the count written, or
// -1 when the data is malformed or would write past capacity.
int32_t expand_module_image(const uint8_t* coded, int32_t s, uint8_t* out, int32_t capacity);

// Checks an image of length bytes as load_module_image would, against the bases that
// set_image_bases set and the running name table, and places nothing (a merged image's
// names are interned). Returns 0 for a sound image, 1165 for a malformed one, 1435 when the
// areas cannot take it.
int check_module_image(const uint8_t* image, size_t length);

// Places an image of length bytes whose bases were set by set_image_bases: its top-level
// statements are appended to code and its global names (running ids) to globals; its cells
// are permanent. A malformed image raises 1165 naming the module, with nothing placed: its
// code and data form no cycle, nest at most IMAGE_NESTING_LIMIT cells deep, name only its
// own cells, pages and names and the constants, and every String's text ends with a zero
// byte inside its storage.
void load_module_image(const uint8_t* image, size_t length, HandleList* code, std::vector<uint32_t>* globals);
