// The texts of Dates: format_date_text, which value text and the front-end records use, and
// the five forms of the text methods. Weekday and month names are the three-letter
// abbreviations; every form but the UTC one shows the local fields.
#include "builtins/date_text.h"

#include <cstdio>

#include "builtins/date_value.h"

namespace {

// Both sizes count the closing NUL. FULL is the longest form, 45 characters for a four-digit year,
// and make_date_text gives only that form the larger size.
constexpr int32_t TEXT_BYTES = 50;
constexpr int32_t FULL_TEXT_BYTES = 60;

// The names are packed without separators, so the pointer is not NUL-ended after its name; print
// it with a precision of 3. The seven weekdays fill the first 21 characters, so month 1 starts at
// 24, "Feb".
const char* weekday_name(int32_t weekday) { return DATE_NAME_ABBREVIATIONS + 3 * weekday; }
const char* month_name(int32_t month) { return DATE_NAME_ABBREVIATIONS + 21 + 3 * month; }

// The zone of the local UTC offset: its sign, then the absolute hours and minutes.
struct ZoneParts {
    char sign;
    int hours;
    int minutes;
};
// The sign is split off before dividing, since / and % of a negative offset would give negative
// parts: -210 becomes '-', 3 and 30.
ZoneParts local_zone_parts()
{
    int32_t offset = get_local_utc_offset();
    int32_t magnitude = offset < 0 ? -offset : offset;
    return {offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60};
}

// snprintf reports the length the uncut text would have, or a negative number on failure. This
// turns it into the characters really in the buffer: 55 for size 50 gives 49.
int32_t clamp_length(int n, int32_t size) { return n < 0 ? 0 : (n < size ? n : size - 1); }

}  // namespace

int32_t format_date_text(ValueHandle date, char* buffer, int32_t size)
{
    DateValue d = read_date_value(cell_ptr(date));
    auto n = static_cast<size_t>(size);
    if (d.milliseconds == 0)
        return std::snprintf(buffer, n, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month + 1, d.day, d.hour,
                             d.minute, d.second);
    // Padding keeps the fraction in milliseconds: 7 shows as .007.
    return std::snprintf(buffer, n, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month + 1, d.day, d.hour,
                         d.minute, d.second, d.milliseconds);
}

ValueHandle make_date_text(const uint8_t* cell, DateTextForm form)
{
    DateValue d = read_date_value(cell);
    char text[FULL_TEXT_BYTES];
    int32_t size = form == DateTextForm::FULL ? FULL_TEXT_BYTES : TEXT_BYTES;
    auto n = static_cast<size_t>(size);
    int written = 0;
    switch (form) {
    case DateTextForm::DATE:
        written = std::snprintf(text, n, "%.*s %.*s %02d %04d", 3, weekday_name(d.weekday), 3, month_name(d.month),
                                d.day, d.year);
        break;
    case DateTextForm::ISO:
        written = std::snprintf(text, n, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year, d.month + 1, d.day, d.hour,
                                d.minute, d.second, d.milliseconds);
        break;
    case DateTextForm::FULL: {
        ZoneParts zone = local_zone_parts();
        written = std::snprintf(text, n, "%.*s %.*s %02d %04d %02d:%02d:%02d GMT%c%02d%02d (GMT%c%02d:%02d)", 3,
                                weekday_name(d.weekday), 3, month_name(d.month), d.day, d.year, d.hour, d.minute,
                                d.second, zone.sign, zone.hours, zone.minutes, zone.sign, zone.hours, zone.minutes);
        break;
    }
    case DateTextForm::TIME: {
        ZoneParts zone = local_zone_parts();
        written = std::snprintf(text, n, "%02d:%02d:%02d GMT%c%02d%02d", d.hour, d.minute, d.second, zone.sign,
                                zone.hours, zone.minutes);
        break;
    }
    case DateTextForm::UTC_TEXT: {
        // The cell keeps only local fields, so the UTC ones, weekday included, are worked out from
        // the seconds: 08:30 on Monday 15 January at +09:00 shows as Sun, 14 Jan 23:30.
        // CalendarTime months run 1-12, hence the - 1 for month_name.
        CalendarTime utc = utc_calendar(d.seconds);
        written = std::snprintf(text, n, "%.*s, %02d %.*s %04d %02d:%02d:%02d GMT", 3, weekday_name(utc.weekday),
                                utc.day, 3, month_name(utc.month - 1), utc.year, utc.hour, utc.minute, utc.second);
        break;
    }
    }
    return make_string(text, clamp_length(written, size));
}
