// The standard SHA-256 beside the listing digest, and HMAC-SHA256 on the RFC 4231 vectors.
#include <gtest/gtest.h>

#include <string>

#include "host/hmac_sha256.h"

namespace {

// Writes two lowercase digits per byte, the high half first, so 0x2c becomes "2c". Both indexes
// lie between 0 and 15 and stay within the sixteen digits.
std::string hex_of(const uint8_t* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; i++) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string sha256_of(const std::string& text)
{
    uint8_t out[SHA256_BYTES];
    compute_sha256(text.data(), text.size(), out);
    return hex_of(out, sizeof out);
}

// The lengths are 0, 56 and 64 bytes. Padding takes at least 9 bytes, so 56 bytes no longer fit
// one 64-byte block with it (56 + 9 = 65), and a full block needs a second one for the padding
// alone.
TEST(StandardSha256, KnownDigestsIncludingWholeBlocks)
{
    EXPECT_EQ(sha256_of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    std::string block(64, 'a');
    EXPECT_EQ(sha256_of(block), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
    // The listing digest keeps its own padding for whole blocks, and agrees otherwise.
    EXPECT_NE(sha256_hex(block.data(), block.size()), sha256_of(block));
    // Three bytes are no whole block, so both functions must give the same digest.
    EXPECT_EQ(sha256_hex("abc", 3), sha256_of("abc"));
}

// One test vector. Key and data are std::string so that their sizes come with them.
struct HmacCase {
    std::string key;
    std::string data;
    const char* mac;  // a prefix of the hexadecimal MAC
};

// The keys are 4, 20, 25 and 131 bytes long. The 131-byte keys exceed the 64-byte block of
// SHA-256, so HMAC hashes them first and uses the digest as the key.
TEST(HmacSha256, Rfc4231Vectors)
{
    // The key written as a literal contains no zero byte, so std::string takes all 25 of its
    // bytes.
    const HmacCase cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
         std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
         "be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const HmacCase& c : cases) {
        uint8_t out[SHA256_BYTES];
        compute_hmac_sha256(c.key.data(), c.key.size(), c.data.data(), c.data.size(), out);
        std::string mac = hex_of(out, sizeof out);
        // Compares as many digits as the vector gives. The truncation case has 32 digits, the
        // first 16 bytes of the MAC; the others have all 64.
        EXPECT_EQ(mac.substr(0, std::string(c.mac).size()), c.mac) << c.data;
    }
}

}  // namespace
