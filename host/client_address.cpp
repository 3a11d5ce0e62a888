// Parsing of dotted IPv4 addresses and the choice of the client's address among REMOTE_ADDR
// and a forwarded-for list passed on by trusted proxies.
#include "engine/values/character_classes.h"
#include "host/client_address.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Picks one address text for a client and turns it into the number and four octets kept in
// client_address. Choosing the text leaves that global unchanged; set_client_address fills it from
// the text it is given. Proxies and hops are split and trimmed alike, then compared as exact
// strings, not as parsed addresses. An address of 0 stands for no usable address.
ClientAddress client_address = {0, {0, 0, 0, 0}};

namespace {

constexpr size_t ADDRESS_TEXT_LIMIT = 79;
constexpr size_t FORWARDED_FOR_LIMIT = 4095;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string trim_blanks(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && is_blank(text[begin]))
        begin++;
    while (end > begin && is_blank(text[end - 1]))
        end--;
    return text.substr(begin, end - begin);
}

// The elements of a comma-separated list, each without blanks at its ends.
std::vector<std::string> split_address_list(const std::string& text)
{
    // Holds at least one item on return: an empty text gives one empty string, and "a,,b" gives
    // three items.
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        items.push_back(trim_blanks(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

bool is_listed(const std::vector<std::string>& list, const std::string& address)
{
    // Empty items are passed over, so an empty list or a stray comma matches nothing, not even an
    // empty address.
    for (const std::string& item : list)
        if (!item.empty() && item == address)
            return true;
    return false;
}

}  // namespace

// Skips to the first digit, reads one address and steps over one following character, so repeated
// calls can walk a list. With no digit left it returns 0 and address 0; -1 leaves *cursor and *out
// unchanged.
int parse_ipv4_address(const char** cursor, uint32_t* out)
{
    const char* p = *cursor;
    while (*p != 0 && !is_ascii_digit(*p))
        p++;
    if (*p == 0) {
        *out = 0;
        *cursor = p;
        return 0;
    }
    uint32_t address = 0;
    for (int part = 0; part < 4; part++) {
        if (!is_ascii_digit(*p))
            return -1;
        uint32_t number = 0;
        while (is_ascii_digit(*p)) {
            number = number * 10 + static_cast<uint32_t>(*p - '0');
            // Checking after each digit keeps number at 2559 or less, so a long digit run cannot
            // overflow it.
            if (number > 255)
                return -1;
            p++;
        }
        address = address << 8 | number;
        if (part < 3) {
            if (*p != '.')
                return -1;
            p++;
        }
    }
    if (*p != 0)
        p++;
    *out = address;
    *cursor = p;
    return 0;
}

std::string choose_client_address_text(const char* remote_addr, const char* forwarded_for,
                                       const char* trusted_proxies)
{
    std::string text = remote_addr ? remote_addr : "";
    std::vector<std::string> proxies = split_address_list(trusted_proxies ? trusted_proxies : "");
    if (forwarded_for && *forwarded_for && is_listed(proxies, trim_blanks(text))) {
        std::string forwarded(forwarded_for, std::min(std::strlen(forwarded_for), FORWARDED_FOR_LIMIT));
        std::vector<std::string> hops = split_address_list(forwarded);
        // The split's one-item minimum keeps size() - 1 from wrapping. With proxies P and Q,
        // REMOTE_ADDR Q and hops "A, B, P", i goes from 2 to 1 and B is chosen.
        size_t i = hops.size() - 1;
        while (i > 0 && is_listed(proxies, hops[i]))
            i--;
        text = hops[i];  // every hop a proxy: the farthest one known
    }
    if (text.size() > ADDRESS_TEXT_LIMIT)
        text.resize(ADDRESS_TEXT_LIMIT);
    if (text == "::1")
        text = "127.0.0.1";
    return text;
}

void set_client_address(const std::string& text)
{
    // Cleared first, so an empty, malformed or zero address leaves zeros instead of the previous
    // client's values.
    client_address = ClientAddress{0, {0, 0, 0, 0}};
    if (text.empty())
        return;
    const char* cursor = text.c_str();
    uint32_t address = 0;
    if (parse_ipv4_address(&cursor, &address) != 0 || address == 0)
        return;
    client_address.address = address;
    // Shifts of 24, 16, 8 and 0 put the first written part in octets[0]: 0x0A000001 gives 10, 0,
    // 0, 1.
    for (int i = 0; i < 4; i++)
        client_address.octets[i] = static_cast<uint8_t>(address >> (24 - 8 * i));
}
