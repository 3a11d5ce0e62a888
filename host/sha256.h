// SHA-256: the standard digest, and the digest of module directory listings as the listing
// digests are written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t SHA256_BYTES = 32;

// The standard SHA-256 digest of length bytes of data.
void compute_sha256(const void* data, size_t length, uint8_t out[SHA256_BYTES]);

// The 64 lowercase hexadecimal characters of the digest of text. A text whose length is a
// non-zero multiple of 64 bytes is padded without the 0x80 byte, as the configured digests
// were made; every other length is digested as standard SHA-256.
std::string sha256_hex(const char* text, size_t length);
