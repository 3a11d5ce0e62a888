// HMAC-SHA256 (RFC 2104 over the standard SHA-256), the keyed digest of the request token.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/sha256.h"

void compute_hmac_sha256(const void* key, size_t key_length, const void* message, size_t message_length,
                         uint8_t out[SHA256_BYTES]);
