// The dotted-address parser and the choice of the client's address: REMOTE_ADDR, and
// X-Forwarded-For only through trusted proxies.
#include <gtest/gtest.h>

#include <string>

#include "host/client_address.h"

namespace {

struct ParseCase {
    const char* text;
    int result;
    uint32_t address;
    int consumed;  // bytes the cursor moved
};

TEST(ParseIpv4Address, Cases)
{
    const ParseCase cases[] = {
        {"192.168.0.10", 0, 0xC0A8000A, 12},
        {"  10.0.0.7 , 1.2.3.4", 0, 0x0A000007, 11},  // past the address and one byte
        {"x", 0, 0, 1},                               // no digit: address 0, cursor on the NUL
        {"", 0, 0, 0},
        {"1.2.3", -1, 0xDEAD, 0},
        {"256.1.1.1", -1, 0xDEAD, 0},
        {"1.2.3.", -1, 0xDEAD, 0},
        {"1..2.3", -1, 0xDEAD, 0},
        {"fe80::1", -1, 0xDEAD, 0},
        {"0.0.0.0", 0, 0, 7},
        {"255.255.255.255", 0, 0xFFFFFFFF, 15},
    };
    for (const ParseCase& c : cases) {
        const char* cursor = c.text;
        uint32_t out = 0xDEAD;
        EXPECT_EQ(parse_ipv4_address(&cursor, &out), c.result) << c.text;
        EXPECT_EQ(out, c.address) << c.text;
        EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
    }
}

struct ChoiceCase {
    const char* remote_addr;
    const char* forwarded_for;
    const char* trusted;
    const char* chosen;
};

TEST(ChooseClientAddressText, ForwardedForCountsOnlyThroughTrustedProxies)
{
    const ChoiceCase cases[] = {
        {"10.1.1.1", "9.9.9.9", "", "10.1.1.1"},                 // no proxy trusted: the header is ignored
        {"10.1.1.1", "9.9.9.9", "10.0.0.1", "10.1.1.1"},         // the peer is no trusted proxy
        {"10.0.0.1", " 10.0.0.7 , 172.16.0.1", "10.0.0.1", "172.16.0.1"},
        {"10.0.0.1", " 10.0.0.7 , 172.16.0.1", "10.0.0.1, 172.16.0.1", "10.0.0.7"},
        {"10.0.0.1", "6.6.6.6, 10.0.0.7", "10.0.0.1", "10.0.0.7"},  // a forged left entry is passed over
        {"10.0.0.1", "172.16.0.1", "10.0.0.1,172.16.0.1", "172.16.0.1"},  // all proxies: the farthest
        {"10.0.0.1", "", "10.0.0.1", "10.0.0.1"},
        {"::1", "", "", "127.0.0.1"},
        {"10.0.0.1", "::1", "10.0.0.1", "127.0.0.1"},
        {"", "9.9.9.9", "10.0.0.1", ""},
        {"fe80::1", "", "", "fe80::1"},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(choose_client_address_text(c.remote_addr, c.forwarded_for, c.trusted), c.chosen)
            << c.remote_addr << " | " << c.forwarded_for << " | " << c.trusted;
    std::string long_text(100, '1');
    EXPECT_EQ(choose_client_address_text(long_text.c_str(), "", "").size(), 79u);
}

TEST(SetClientAddress, KnownOnlyForAParsedAddressOtherThanZero)
{
    set_client_address("127.0.0.1");
    EXPECT_EQ(client_address.address, 0x7F000001u);
    EXPECT_EQ(client_address.octets[0], 127);
    EXPECT_EQ(client_address.octets[3], 1);
    for (const char* text : {"fe80::1", "", "0.0.0.0", "1.2.3"}) {
        set_client_address(text);
        EXPECT_EQ(client_address.address, 0u) << text;
        EXPECT_EQ(client_address.octets[0], 0) << text;
    }
}

}  // namespace
