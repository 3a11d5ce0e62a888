// The texts of Dates: the value text that value text and the front-end records show, and the
// forms of the text methods.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"

// "yyyy-mm-dd hh:mm:ss", with ".mmm" when the milliseconds are not 0, written into the
// buffer (cut to its size); the length that the whole text has.
int32_t format_date_text(ValueHandle date, char* buffer, int32_t size);

enum class DateTextForm {
    DATE,      // Mon Jan 15 2024
    ISO,       // 2024-01-15T10:30:05.007Z, of the local fields
    FULL,      // Mon Jan 15 2024 10:30:05 GMT+0900 (GMT+09:00)
    TIME,      // 10:30:05 GMT+0900
    UTC_TEXT,  // Mon, 15 Jan 2024 01:30:05 GMT
};
// A new String of a Date cell's text in the form.
ValueHandle make_date_text(const uint8_t* cell, DateTextForm form);
