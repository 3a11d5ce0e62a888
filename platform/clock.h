// Clock and calendar: the current time, local and UTC calendar fields, local fields back to
// seconds, and a short sleep.
#pragma once
#include <cstdint>

struct CalendarTime {
    int year;
    int month;    // 1-12
    int day;      // 1-31
    int hour;
    int minute;
    int second;
    int weekday;  // 0 = Sunday
    int yearday;  // 0-365
};

int64_t now_seconds();
int64_t now_milliseconds();
CalendarTime local_calendar(int64_t seconds);
CalendarTime utc_calendar(int64_t seconds);
// The local calendar fields of an instant; false when the conversion refuses it.
bool try_local_calendar(int64_t seconds, CalendarTime* fields);
// The UTC calendar fields of a file time; false when the time has no calendar form.
bool file_time_to_calendar(int64_t seconds, CalendarTime* fields);
// The seconds since 1970 of local calendar fields; fields out of range carry over.
int64_t local_calendar_to_seconds(const CalendarTime& fields);
// The seconds since 1970 of UTC calendar fields (weekday and yearday unread); month, day,
// hour, minute and second out of range carry over, as in the local form.
int64_t utc_calendar_to_seconds(const CalendarTime& fields);
void sleep_milliseconds(int milliseconds);
// "%d/%02d/%02d %02d:%02d:%02d" of the local time now, as the journal stamps it.
void format_local_stamp(char* out, int size);
