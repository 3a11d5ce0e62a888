// The UTF-16 units that the matcher searches, made from a String's UTF-8 text, and the way
// back from units to String text.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/values/value_cells.h"

// A text as units with a 0 unit before the first and after the last, so that searched()[-1]
// and searched()[count()] read 0. Under folding (option i) the searched copy has a-z turned
// into A-Z and unfolded() keeps the text's own letters for the texts that are returned;
// without it both are the same units. An empty text gives no units.
// The conversion of a String is kept after use and reused for the next subject whose bytes
// are the same, so that an exec loop over one String converts it once. Only one String
// conversion is in use at a time (no two subjects are searched at once).
class SubjectUnits {
public:
    SubjectUnits(ValueHandle string, bool fold);
    // A text converted for this object alone (a pattern text).
    SubjectUnits(const char* text, int32_t bytes, bool fold);
    SubjectUnits(const SubjectUnits&) = delete;
    SubjectUnits& operator=(const SubjectUnits&) = delete;
    const uint16_t* searched() const { return searched_; }
    const uint16_t* unfolded() const { return unfolded_; }
    int32_t count() const { return count_; }

private:
    std::vector<uint16_t> plain_;
    std::vector<uint16_t> folded_;
    const uint16_t* searched_;
    const uint16_t* unfolded_;
    int32_t count_;
};

// The UTF-8 text of units[start .. end) in text (NUL-ended); returns its byte length, 0 for
// an empty range and for units that give no bytes.
int32_t units_to_utf8(const uint16_t* units, int32_t start, int32_t end, std::vector<char>& text);
