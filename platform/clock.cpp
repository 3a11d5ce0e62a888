// Clock and calendar over the C library's time functions.
#include "platform/clock.h"

#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace {
// Converts between seconds since 1970 and CalendarTime, and reads the clock, sleeps and formats
// stamps. Local conversions go through localtime_r and mktime and so follow the process time zone;
// UTC fields are turned back into seconds by arithmetic alone. from_tm is the one place where tm's
// year offset of 1900 and zero-based month are undone.
CalendarTime from_tm(const std::tm& t)
{
    return CalendarTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday,
                        t.tm_yday};
}
// Days from 1970-01-01 to the first of a month of the proleptic Gregorian calendar, with
// the month already brought into 1-12.
int64_t days_from_civil(int64_t year, int64_t month)
{
    // January and February count as the end of the previous year, which puts the leap day last.
    year -= month <= 2;
    // Rounds down for negative years too: -1 falls in era -1, not 0.
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t year_of_era = year - era * 400;
    int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 146097 is the days in 400 years, and 719468 those from 0000-03-01 to 1970-01-01. January
    // 1970 becomes year 1969, day 306, sums to 719468 and gives 0.
    return era * 146097 + day_of_era - 719468;
}
}  // namespace

int64_t now_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

int64_t now_milliseconds()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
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

bool try_local_calendar(int64_t seconds, CalendarTime* fields)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // On failure the caller's fields are left untouched.
    if (!localtime_r(&t, &parts))
        return false;
    *fields = from_tm(parts);
    return true;
}

bool file_time_to_calendar(int64_t seconds, CalendarTime* fields)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // Negative times are refused before conversion, and years after 30827 after it.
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
    // Lets mktime decide whether summer time applies. It also carries out-of-range fields, and its
    // failure value -1 equals one second before 1970.
    fields.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&fields));
}

int64_t utc_calendar_to_seconds(const CalendarTime& c)
{
    int64_t month0 = static_cast<int64_t>(c.month) - 1;
    // Division rounds down, so month 14 of 2023 is February 2024 and month 0 of 2024 is December
    // 2023.
    int64_t year = c.year + (month0 >= 0 ? month0 / 12 : (month0 - 11) / 12);
    int64_t month = month0 - (year - c.year) * 12 + 1;
    // The day is simply added, so January 32 is February 1.
    int64_t days = days_from_civil(year, month) + c.day - 1;
    return days * 86400 + static_cast<int64_t>(c.hour) * 3600 + static_cast<int64_t>(c.minute) * 60 + c.second;
}

void sleep_milliseconds(int milliseconds)
{
    timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep stores the time left in ts, so a sleep broken by a signal resumes with the
    // remainder.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void format_local_stamp(char* out, int size)
{
    CalendarTime c = local_calendar(now_seconds());
    // A four-digit year takes 19 characters and a NUL; a smaller size cuts the stamp short.
    std::snprintf(out, static_cast<size_t>(size), "%d/%02d/%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
}
