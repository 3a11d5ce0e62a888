// The base64 reader of compiled module images that the debugger delivers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of a base64 text (RFC 4648 alphabet and bit order). Decoding stops at the first
// '='; a byte outside the alphabet is skipped but still counts in the grouping of four; each
// byte is looked up by its low 7 bits.
std::vector<uint8_t> base64_decode(const char* text, size_t length);
