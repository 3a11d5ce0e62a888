// The request token: a pair issued at one time passes the check from the same client within
// TIME_INTERVAL, and every change of key, digest, client, secret or age refuses the request.
#include <cstdio>
#include <string>

#include "host/client_address.h"
#include "host/configuration.h"
#include "host/request_run.h"
#include "host/request_token.h"
#include "tests/unit/engine_fixture.h"

namespace {

// An issue time whose time word is 1000; the cycle of the time word is 65536 seconds.
constexpr int64_t ISSUED = int64_t{27000} * 65536 + 1000;

// Each test starts from one known context: secret "s3cret", interval 60, client 10.1.2.3. Those
// settings and request_refused are process globals, so both ends of a test reset them; a leftover
// secret or address would change the digests of the next test.
class RequestToken : public EngineTest {
protected:
    void SetUp() override
    {
        // The base fixture goes up first and comes down last, so the engine is there while the
        // globals below are set and cleared.
        EngineTest::SetUp();
        reset_configuration();
        configure("s3cret", 60);
        set_client_address("10.1.2.3");
        request_refused = false;
    }
    void TearDown() override
    {
        set_client_address("");
        reset_configuration();
        request_refused = false;
        EngineTest::TearDown();
    }
    void configure(const char* key, int32_t interval)
    {
        std::snprintf(configuration.token_key, sizeof configuration.token_key, "%s", key);
        configuration.time_interval = interval;
    }
    // "" when the check passes, otherwise the raised message (with request_refused set).
    std::string check(const TokenPair& pair, int64_t now)
    {
        // Cleared before the call, so that the value seen afterwards was set by this check and not
        // by an earlier refusal in the same test.
        request_refused = false;
        try {
            check_request_token(pair.key, pair.digest, now);
        } catch (const ScriptJump& jump) {
            // A raise and the flag must agree: raised means refused, and a normal return means the
            // flag stayed false.
            EXPECT_TRUE(request_refused);
            return raised_message(jump);
        }
        EXPECT_FALSE(request_refused);
        return "";
    }
};

// Both refusals carry number 1775 and the same position, so only the final text tells a failed
// comparison from an expired pair. The tests compare whole messages for that reason.
const std::string REFUSED = "EVAL ERROR 1775 ((null):0:0) : 認証エラー";
const std::string TIMED_OUT = "EVAL ERROR 1775 ((null):0:0) : タイムアウト";

TEST_F(RequestToken, IssuedPairHasNoSecretAndPassesWithinTheInterval)
{
    TokenPair pair = issue_token_pair(ISSUED);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(ISSUED));
    // The key is 8 characters followed by the issue time in hex without padding. ISSUED is
    // 1769473000, or 697803e8, so the key here has 16 characters.
    ASSERT_EQ(pair.key.size(), 8 + std::string(hex).size());
    EXPECT_EQ(pair.key.substr(8), hex);
    EXPECT_EQ(pair.key.find("s3cret"), std::string::npos);
    // The digest is its hex part followed by the time word as five zero-padded decimal digits,
    // 1000 giving "01000".
    ASSERT_EQ(pair.digest.size(), static_cast<size_t>(TOKEN_DIGEST_HEX) + 5);
    EXPECT_EQ(pair.digest.substr(TOKEN_DIGEST_HEX), "01000");
    EXPECT_EQ(pair.digest.find_first_not_of("0123456789abcdef"), std::string::npos);

    EXPECT_EQ(check(pair, ISSUED), "");
    EXPECT_EQ(check(pair, ISSUED + 60), "");
    // The interval is inclusive: an age of 60 passes and 61 is the first to expire.
    EXPECT_EQ(check(pair, ISSUED + 61), TIMED_OUT);

    // Issued twice in one second: the same pair; a second later: another one.
    TokenPair again = issue_token_pair(ISSUED);
    EXPECT_EQ(again.key, pair.key);
    EXPECT_EQ(again.digest, pair.digest);
    // Only the hex part is compared, since the five digits at the end would differ anyway. The
    // issue time must therefore enter the digest itself.
    EXPECT_NE(issue_token_pair(ISSUED + 1).digest.substr(0, TOKEN_DIGEST_HEX), pair.digest.substr(0, TOKEN_DIGEST_HEX));
}

TEST_F(RequestToken, AnyChangeToThePairOrItsContextIsRefused)
{
    TokenPair pair = issue_token_pair(ISSUED);
    // Puts a different hex digit in one place and keeps the length, so a refusal comes from the
    // content and not from the size.
    auto changed = [](std::string text, size_t at) {
        text[at] = text[at] == '0' ? '1' : '0';
        return text;
    };
    // With no digest the time word is 0 and the age 1000, yet the answer is REFUSED and not
    // TIMED_OUT: an empty key is turned down before the age is looked at.
    EXPECT_EQ(check(TokenPair{}, ISSUED), REFUSED);
    EXPECT_EQ(check(TokenPair{"", pair.digest}, ISSUED), REFUSED);
    EXPECT_EQ(check(TokenPair{pair.key, ""}, ISSUED), TIMED_OUT);  // no digits: time word 0
    // Here the clock's own word is 0, so the age is 0 and the empty digest gets as far as the
    // comparison, which refuses it.
    EXPECT_EQ(check(TokenPair{pair.key, ""}, ISSUED - 1000), REFUSED);
    EXPECT_EQ(check(TokenPair{changed(pair.key, 0), pair.digest}, ISSUED), REFUSED);
    EXPECT_EQ(check(TokenPair{pair.key + "0", pair.digest}, ISSUED), REFUSED);
    EXPECT_EQ(check(TokenPair{pair.key, changed(pair.digest, 0)}, ISSUED), REFUSED);
    // The last hex digit counts as much as the first one above, so a comparison that stopped early
    // would fail here.
    EXPECT_EQ(check(TokenPair{pair.key, changed(pair.digest, TOKEN_DIGEST_HEX - 1)}, ISSUED), REFUSED);
    // Word 1001 against a clock word of 1000 gives an age of -1, which the age test lets through;
    // the digest covers the word and refuses it.
    EXPECT_EQ(check(TokenPair{pair.key, pair.digest.substr(0, TOKEN_DIGEST_HEX) + "01001"}, ISSUED), REFUSED);
    EXPECT_EQ(check(TokenPair{pair.key, pair.digest.substr(0, TOKEN_DIGEST_HEX) + "0100x"}, ISSUED), REFUSED);
    EXPECT_EQ(check(TokenPair{pair.key, pair.digest + "0"}, ISSUED), REFUSED);

    set_client_address("10.1.2.4");  // the octets enter the digest
    EXPECT_EQ(check(pair, ISSUED), REFUSED);
    set_client_address("10.1.2.3");
    configure("other", 60);  // so does the secret
    EXPECT_EQ(check(pair, ISSUED), REFUSED);
    configure("s3cret", 60);
    // With the address and secret restored the same pair passes again, so neither a refusal nor an
    // earlier pass uses a pair up.
    EXPECT_EQ(check(pair, ISSUED), "");
}

TEST_F(RequestToken, TimeWordWrapsAndIntervalZeroTurnsTheTestOff)
{
    const int64_t late = int64_t{27000} * 65536 + 65500;
    TokenPair pair = issue_token_pair(late);
    EXPECT_EQ(pair.digest.substr(TOKEN_DIGEST_HEX), "65500");
    // 65500 + 56 = 65556, which wraps to 20. The age is 20 - 65500 = -65480, not above 60.
    EXPECT_EQ(check(pair, late + 56), "");  // word 20: a negative difference passes
    TokenPair early = issue_token_pair(ISSUED - 980);  // word 20
    // The opposite case: 65500 - 20 = 65480 seconds inside one cycle, far above 60.
    EXPECT_EQ(check(early, ISSUED - 980 + 65480), TIMED_OUT);  // word 65500

    configure("s3cret", 0);
    // The clock word is 101000 - 65536 = 35464, an age of 35444 that any small positive interval
    // would refuse.
    EXPECT_EQ(check(early, ISSUED + 100000), "");
    // Turning the age test off leaves the digest comparison on: word 21 in place of 20 is still
    // refused.
    EXPECT_EQ(check(TokenPair{early.key, early.digest.substr(0, TOKEN_DIGEST_HEX) + "00021"}, ISSUED), REFUSED);
    configure("s3cret", -5);
    EXPECT_EQ(check(early, ISSUED + 100000), "");
}

TEST_F(RequestToken, OnlyTimeIntervalLooksAtTheTimeWordAlone)
{
    // Without a secret there is no digest to compare, so the age is the one thing left that can
    // refuse.
    configure("", 60);
    struct Case {
        TokenPair pair;
        int64_t now;
        // A reference, so the strings named in the table must outlive it; pass, TIMED_OUT and the
        // loop below keep to that.
        const std::string& result;
    };
    const std::string pass;
    const Case cases[] = {
        {{"anything", "xyz01000"}, ISSUED + 30, pass},
        {{"", "01000"}, ISSUED, pass},
        {{"", "01000"}, ISSUED + 61, TIMED_OUT},
        {{"", ""}, ISSUED - 1000 + 60, pass},  // no pair reads as word 0
        {{"", ""}, ISSUED, TIMED_OUT},
        {{"k", "0100x"}, ISSUED - 1000 + 150, pass},  // the number 100; nothing else is looked at
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.pair, c.now), c.result) << c.pair.key << " " << c.pair.digest;
}

TEST_F(RequestToken, TokenRecord)
{
    // Returns what one record writes to standard output.
    auto record = [](bool refused) {
        testing::internal::CaptureStdout();
        emit_token_record(refused);
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    };
    // After the X each text has a prefix: one digit giving how many digits the length has, then
    // the length. "12NG" is one digit, length 2, text NG.
    EXPECT_EQ(record(true), "X12NG12NG");
    std::string issued = record(false);
    // X, then "216" and 16 key characters, then "237" and 37 digest characters: 60 at least.
    ASSERT_GE(issued.size(), 1u + 3 + 16 + 3 + 37);
    EXPECT_EQ(issued.substr(0, 3), "X21");  // a key of 8 + 8 characters while the time has 8 hex digits
    EXPECT_EQ(issued.substr(3 + 16 + 1, 3), "237");
    // With neither a secret nor an interval nothing is written, not even the NG form.
    configure("", 0);
    EXPECT_EQ(record(false), "");
    EXPECT_EQ(record(true), "");
}

TEST_F(RequestToken, DigestRefusesASmallBufferAndAnImpossibleTimeWord)
{
    char out[64];
    // The text is TOKEN_DIGEST_HEX + 5 characters and needs one more byte for its terminator. The
    // returned length leaves the terminator out.
    EXPECT_EQ(token_digest(out, TOKEN_DIGEST_HEX + 5, "k", 1, 5), -1);
    EXPECT_EQ(token_digest(out, TOKEN_DIGEST_HEX + 6, "k", 1, 5), TOKEN_DIGEST_HEX + 5);
    // A time word lies in 0 to 65535; both neighbours of that range give -1.
    EXPECT_EQ(token_digest(out, sizeof out, "k", 1, 65536), -1);
    EXPECT_EQ(token_digest(out, sizeof out, "k", 1, -1), -1);
}

}  // namespace
