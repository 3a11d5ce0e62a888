// HMAC-SHA256: a key longer than the 64-byte block is digested first, then the inner digest
// of the key XOR ipad and the message, and the outer digest of the key XOR opad and that.
#include "host/hmac_sha256.h"

#include <cstring>
#include <string>

namespace {
constexpr size_t BLOCK_BYTES = 64;
}

void compute_hmac_sha256(const void* key, size_t key_length, const void* message, size_t message_length,
                         uint8_t out[SHA256_BYTES])
{
    uint8_t block_key[BLOCK_BYTES] = {};
    if (key_length > BLOCK_BYTES)
        compute_sha256(key, key_length, block_key);
    else if (key_length > 0)
        std::memcpy(block_key, key, key_length);

    std::string inner(BLOCK_BYTES + message_length, '\0');
    for (size_t i = 0; i < BLOCK_BYTES; i++)
        inner[i] = static_cast<char>(block_key[i] ^ 0x36);
    if (message_length > 0)
        std::memcpy(inner.data() + BLOCK_BYTES, message, message_length);
    uint8_t outer[BLOCK_BYTES + SHA256_BYTES];
    for (size_t i = 0; i < BLOCK_BYTES; i++)
        outer[i] = static_cast<uint8_t>(block_key[i] ^ 0x5c);
    compute_sha256(inner.data(), inner.size(), outer + BLOCK_BYTES);
    compute_sha256(outer, sizeof outer, out);
}
