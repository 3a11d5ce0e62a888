// The digest of module directory listings: SHA-256 as the listing digests are written.
#pragma once
#include <cstddef>
#include <string>

// The 64 lowercase hexadecimal characters of the digest of text. A text whose length is a
// non-zero multiple of 64 bytes is padded without the 0x80 byte, as the configured digests
// were made; every other length is digested as standard SHA-256.
std::string sha256_hex(const char* text, size_t length);
