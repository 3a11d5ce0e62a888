// The request token: the pair issued in the X record at the end of every response when
// tokens are configured, and the check of the echoed pair after the last record of a CGI
// request. The digest is an HMAC keyed with TOKEN_KEY, which never leaves the program.
#pragma once
#include <cstdint>
#include <string>

// K: the tag and the issue time in hexadecimal; H: the keyed digest of K, the client
// octets and the time word, then the time word as five decimal digits.
struct TokenPair {
    std::string key;
    std::string digest;
};

// Hexadecimal characters of the keyed digest in H (before the five digits of the time word).
constexpr int32_t TOKEN_DIGEST_HEX = 32;

// True when TOKEN_KEY is set or TIME_INTERVAL is above 0: every response then ends with X.
bool tokens_configured();

// Writes the 8 characters of the tag of issue time t for the client address, and a NUL;
// returns buffer.
char* make_token_tag(char* buffer, uint32_t t);
// Writes H for key K (length bytes), the client octets and time word t, and a NUL. Returns
// its length, or -1 when it would not fit in size bytes.
int32_t token_digest(char* out, int32_t size, const char* key, int32_t key_length, int32_t t);
// The pair issued at now (seconds since 1970).
TokenPair issue_token_pair(int64_t now);

// The X record: nothing when tokens are not configured, "X12NG12NG" when refused, otherwise
// a fresh pair.
void emit_token_record(bool refused);

// The check of the echoed pair (both empty when no Q record came) at now. A failure sets
// request_refused and raises 1775 "認証エラー" or "タイムアウト".
void check_request_token(const std::string& key, const std::string& digest, int64_t now);
