// Clock and calendar over the C library's time functions.
#include "host/platform/clock.h"

#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace {
// std::tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become 2024 and 1.
// The weekday (Sunday is 0) and the day of the year (January 1 is 0) keep their base.
CalendarTime from_tm(const std::tm& t)
{
    return CalendarTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday,
                        t.tm_yday};
}
}  // namespace

int64_t now_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

int64_t now_milliseconds()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    // The seconds are widened before the multiplication; microseconds are cut, not rounded: 5 s
    // and 999999 us give 5999.
    return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

CalendarTime local_calendar(int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm fields{};
    localtime_r(&t, &fields);
    return from_tm(fields);
}

CalendarTime utc_calendar(int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm fields{};
    gmtime_r(&t, &fields);
    return from_tm(fields);
}

bool file_time_to_calendar(int64_t seconds, CalendarTime* fields)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // On refusal *fields is left untouched.
    if (seconds < 0 || !gmtime_r(&t, &parts) || parts.tm_year + 1900 > 30827)
        return false;
    *fields = from_tm(parts);
    return true;
}

int64_t local_calendar_to_seconds(const CalendarTime& c)
{
    std::tm fields{};
    fields.tm_year = c.year - 1900;
    fields.tm_mon = c.month - 1;
    fields.tm_mday = c.day;
    fields.tm_hour = c.hour;
    fields.tm_min = c.minute;
    fields.tm_sec = c.second;
    // A negative tm_isdst lets mktime find out whether daylight saving time applies to this local
    // time.
    fields.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&fields));
}

void sleep_milliseconds(int milliseconds)
{
    // 1500 becomes 1 second and 500000000 nanoseconds.
    timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep writes the remaining time back into ts, so the next round sleeps
    // only the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void format_local_stamp(char* out, int size)
{
    CalendarTime c = local_calendar(now_seconds());
    // A four-digit year needs 20 bytes with the NUL; a smaller size cuts the stamp.
    std::snprintf(out, static_cast<size_t>(size), "%d/%02d/%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
}
