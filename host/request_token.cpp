// Issue and check of the request token. The tag comes from a small generator seeded by the
// time word and the client octets, so a pair issued twice in one second is the same; only
// the HMAC over K, the octets and the time word makes a pair verifiable.
#include "host/request_token.h"

#include <cstdio>
#include <cstring>

#include "engine/values/buffer_sizes.h"
#include "engine/values/errors.h"
#include "host/client_address.h"
#include "host/configuration.h"
#include "host/field_codec.h"
#include "host/hmac_sha256.h"
#include "platform/clock.h"
#include "host/request_run.h"
#include "host/response_stream.h"
#include "engine/values/text_builder.h"

namespace {

// Issues K/H pairs and checks the pair a request echoes. issue_token_pair joins the tag and the
// time into K, has token_digest compute H, and emit_token_record writes both. check_request_token
// takes the time word from the tail of H, recomputes H from it and compares. Both directions read
// client_address and configuration, so these must be filled first, and a pair verifies only for
// the client octets it was issued to.
constexpr uint32_t TAG_MULTIPLIER = 40503;
constexpr char TAG_ALPHABET[] = "CkAvprUG0JOB8TzsLeMmIVShlxgcH1dXwoE7aniZjFtQR52DWubN6Yq43fP9yK";
static_assert(sizeof TAG_ALPHABET - 1 == 62);
constexpr char HEX_DIGITS[] = "0123456789abcdef";

// A 15-bit linear congruential generator; each draw scaled to an alphabet index 0-61.
struct TagGenerator {
    uint32_t state;
    char draw()
    {
        state = state * 214013u + 2531011u;
        uint32_t value = state >> 16 & 0x7fff;
        // Scales by multiplication, so the index stays below 62: a value of 528 gives 0, 529 gives
        // 1 and 32767 gives 61.
        return TAG_ALPHABET[value * 62 / 32768];
    }
};

// Keeps the low 16 bits, so the word starts again every 65536 seconds: 70000 becomes 4464.
int32_t time_word(int64_t seconds) { return static_cast<int32_t>(static_cast<uint64_t>(seconds) & 0xffff); }

// The base-10 number at the start of the last five characters of H (C conventions: leading
// blanks, a sign, digits; 0 when there are none); trailing tells whether anything follows it.
int32_t read_time_word(const std::string& digest, bool* trailing)
{
    // A digest shorter than five characters is read whole. Five characters hold at most 99999, so
    // the sum below cannot overflow.
    const char* p = digest.c_str() + (digest.size() > 5 ? digest.size() - 5 : 0);
    const char* start = p;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        p++;
    int32_t value = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        value = value * 10 + (*p++ - '0');
    // A lone sign or blanks give 0 with trailing set; an empty digest gives 0 with trailing clear.
    if (p == digits)
        p = start;  // no number: the whole text is left over
    *trailing = *p != 0;
    return negative ? -value : value;
}

bool equal_in_constant_time(const char* a, const std::string& b, int32_t length)
{
    if (static_cast<int32_t>(b.size()) != length)
        return false;
    // Differences are gathered over the whole length instead of stopping at the first, so the time
    // taken does not tell how many characters matched.
    uint8_t difference = 0;
    for (int32_t i = 0; i < length; i++)
        difference |= static_cast<uint8_t>(a[i] ^ b[static_cast<size_t>(i)]);
    return difference == 0;
}

[[noreturn]] void refuse_request(ErrorId error)
{
    // Must come before the raise, which does not return; callers rely on that too and have no
    // return after a refusal.
    request_refused = true;
    raise_eval_row(error);
}

void write_pair_record(const std::string& key, const std::string& digest)
{
    std::string record = "X";
    for (const std::string* text : {&key, &digest}) {
        char initial[buffer_size(256, 16)];
        TextBuilder field{initial, sizeof initial};
        // Encoding may move the text to the heap, so it is read through field.text, not initial,
        // and copied before field goes out of scope.
        int32_t n = encode_text_field(text->c_str(), field);
        record.append(field.text, static_cast<size_t>(n));
    }
    response_write(record.data(), record.size());
}

}  // namespace

bool tokens_configured() { return configuration.token_key[0] != 0 || configuration.time_interval > 0; }

char* make_token_tag(char* buffer, uint32_t t)
{
    const uint8_t* octets = client_address.octets;
    uint32_t w = t * TAG_MULTIPLIER & 0xffff;
    TagGenerator generator{(uint32_t{octets[0]} << 8 | w | octets[1]) & 0xffff};
    for (int i = 0; i < 4; i++)
        buffer[i] = generator.draw();
    generator.state = (uint32_t{octets[2]} << 8 | w | octets[3]) & 0xffff;
    for (int i = 4; i < 8; i++)
        buffer[i] = generator.draw();
    buffer[8] = 0;
    return buffer;
}

int32_t token_digest(char* out, int32_t size, const char* key, int32_t key_length, int32_t t)
{
    int32_t length = TOKEN_DIGEST_HEX + 5;
    // The range check also keeps "%05d" at exactly five digits, so H is always 37 characters and
    // needs 38 bytes.
    if (t < 0 || t > 0xffff || length + 1 > size)  // t is a 16-bit time word
        return -1;
    // Built by length, so a NUL inside the key is digested too.
    std::string message(key, static_cast<size_t>(key_length));
    message.append(reinterpret_cast<const char*>(client_address.octets), 4);
    message += static_cast<char>(t >> 8 & 0xff);
    message += static_cast<char>(t & 0xff);
    uint8_t mac[SHA256_BYTES];
    compute_hmac_sha256(configuration.token_key, std::strlen(configuration.token_key), message.data(),
                        message.size(), mac);
    // Only the first 16 of the 32 MAC bytes go into H.
    for (int32_t i = 0; i < TOKEN_DIGEST_HEX / 2; i++) {
        out[2 * i] = HEX_DIGITS[mac[i] >> 4];
        out[2 * i + 1] = HEX_DIGITS[mac[i] & 15];
    }
    std::snprintf(out + TOKEN_DIGEST_HEX, 6, "%05d", t);
    return length;
}

TokenPair issue_token_pair(int64_t now)
{
    uint32_t seconds = static_cast<uint32_t>(static_cast<uint64_t>(now));
    char tag[9];
    char key[32];
    // At 1700000000 K is the tag and "6553f100", and H ends in "61696", the low 16 bits of the
    // same time.
    int n = std::snprintf(key, sizeof key, "%s%x", make_token_tag(tag, seconds), seconds);
    char digest[64];
    int32_t m = token_digest(digest, sizeof digest, key, n, time_word(now));
    return TokenPair{std::string(key, static_cast<size_t>(n)), std::string(digest, static_cast<size_t>(m))};
}

void emit_token_record(bool refused)
{
    if (!tokens_configured())
        return;
    if (refused) {
        response_write_text("X12NG12NG");
        return;
    }
    TokenPair pair = issue_token_pair(now_seconds());
    write_pair_record(pair.key, pair.digest);
}

void check_request_token(const std::string& key, const std::string& digest, int64_t now)
{
    bool trailing;
    int32_t t = read_time_word(digest, &trailing);
    bool timed = configuration.time_interval > 0;
    // With an interval of 600, a word of 300 checked at 1000 is 700 old and expires.
    bool too_old = time_word(now) - t > configuration.time_interval;
    // Without a key there is no digest to compare, so the age is the sole test.
    if (configuration.token_key[0] == 0) {
        if (timed && too_old)
            refuse_request(ERR_TOKEN_EXPIRED);
        return;
    }
    if (key.empty())
        refuse_request(ERR_TOKEN_REFUSED);
    if (timed && trailing)
        refuse_request(ERR_TOKEN_REFUSED);
    if (timed && too_old)
        refuse_request(ERR_TOKEN_EXPIRED);
    char expected[64];
    int32_t n = token_digest(expected, sizeof expected, key.data(), static_cast<int32_t>(key.size()), t);
    // A negative n means H held a number outside 0-65535, and expected was not written. The
    // comparison covers the five digits as well, so " 0042" reads as 42 but fails against "00042".
    if (n < 0 || !equal_in_constant_time(expected, digest, n))
        refuse_request(ERR_TOKEN_REFUSED);
}
