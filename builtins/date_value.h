// The Date value: its cell, the local UTC offset, the makers from an instant, the parsers of
// date texts and the components read as calendar fields. The methods and texts of Dates are
// in date_methods.cpp and date_text.cpp.
#pragma once
#include <cstdint>

#include "engine/values/value_cells.h"
#include "platform/clock.h"

// The fields of a Date cell: bytes 1 month 0-11, 2 hour, 3 day (bits 0-4) and weekday (bits
// 5-7), 4 minute, 5 second, 6-7 year, 8-11 milliseconds (low 10 bits), 12-15 seconds since 1970.
// The calendar fields are always the local time of the seconds.
struct DateValue {
    int32_t year;
    int32_t month;  // 0-11
    int32_t day;
    int32_t weekday;  // 0 = Sunday
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t milliseconds;
    uint32_t seconds;
};

DateValue read_date_value(const uint8_t* cell);
inline double date_time_value(const DateValue& date) { return date.seconds * 1000.0 + date.milliseconds; }

// Three-letter weekday names (0 = Sunday) then month names.
extern const char DATE_NAME_ABBREVIATIONS[];

// The local UTC offset in minutes (local time minus UTC), read from the clock once.
int32_t get_local_utc_offset();

// The local fields of an instant; raises 5500 when the conversion refuses it or the instant
// lies before 1970 or beyond what a Date holds (32-bit unsigned seconds).
CalendarTime local_fields_of(int64_t seconds);
// Calendar fields (month 0-11) to seconds, local or UTC, with fields out of range carried into
// the next unit; callers check the lower limits. The local form gives INT64_MAX for fields
// far beyond every Date.
int64_t local_seconds_of(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);
int64_t utc_seconds_of(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);

// Writes an instant's local fields and the seconds into a Date cell; the milliseconds stay.
void store_date_instant(uint8_t* cell, int64_t seconds, const CalendarTime& local);
// A new Date (reference count 0) of the instant; raises 5500.
ValueHandle make_date_from_time(int64_t seconds, int32_t milliseconds);

// The seconds of a NUL-ended date text, numeric (2024-01-15 10:30:00) or textual (Mon, 15 Jan
// 2024 10:30:00 GMT), with its milliseconds; raises 5505, 5510 or 5515.
int64_t parse_date_string(const char* text, int32_t* milliseconds);
int64_t parse_date_text(const char* text, int32_t* milliseconds);

// The seconds of 1 to 7 Integer components (year, month 0-11, day, hours, minutes, seconds,
// milliseconds) read as local time, or as UTC; raises 5505 or 5520.
int64_t time_from_components(const ValueHandle* values, int32_t count, int32_t* milliseconds);
int64_t utc_time_from_components(const ValueHandle* values, int32_t count, int32_t* milliseconds);
