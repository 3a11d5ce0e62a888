// The Date value: the cell and its makers, the local UTC offset, the parsers of the numeric
// (2024-01-15 10:30:00) and textual (Mon, 15 Jan 2024 10:30:00 GMT) date texts, the calendar
// components, and date_construct, which Date(...) and new Date(...) both reach.
#include "builtins/date_value.h"

#include <cmath>
#include <cstring>

#include "engine/values/cell_layouts.h"
#include "engine/values/character_classes.h"
#include "engine/values/errors.h"
#include "engine/run/evaluator.h"
#include "engine/run/operand_guard.h"

const char DATE_NAME_ABBREVIATIONS[] = "SunMonTueWedThuFriSatJanFebMarAprMayJunJulAugSepOctNovDec";

namespace {

constexpr char MONTH_NAMES[] =
    "January   February  March     April     May       June      July      August    September "
    "October   November  December  ";
static_assert(sizeof DATE_NAME_ABBREVIATIONS - 1 == 57);
static_assert(sizeof MONTH_NAMES - 1 == 120);

constexpr int64_t DATE_SECONDS_LIMIT = 0xFFFFFFFFLL;  // the cell keeps 32-bit unsigned seconds
constexpr int64_t YEAR_LIMIT = 100000;                // no local field set beyond it is a Date
constexpr int32_t COMPONENT_LIMIT = 7;

int32_t utc_offset_minutes = 0;

[[noreturn]] void raise_numeric_text_error() { raise_eval_error(ERR_BAD_DATE_NUMBER_TEXT); }
[[noreturn]] void raise_textual_error() { raise_eval_error(ERR_BAD_DATE_TEXT); }
[[noreturn]] void raise_before_1970() { raise_eval_error(ERR_DATE_BEFORE_1970); }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_zulu(char c) { return c == 'Z' || c == 'z'; }
const char* skip_blanks(const char* p)
{
    while (is_blank(*p))
        p++;
    return p;
}

// 0 for a weekday name, 1-12 for a month name, -1 otherwise; the cursor moves past the
// letters read. Three letters are found in the abbreviations, four to seventeen in the full
// month names, each as a substring (Jan, Janu and Sept are months, Mon a weekday).
int32_t lookup_date_name(const char*& cursor)
{
    const char* start = cursor;
    int32_t n = 0;
    while (n < 18 && is_letter(start[n]))
        n++;
    cursor += n;
    if (n < 3 || n > 17)
        return -1;
    char word[18];
    std::memcpy(word, start, static_cast<size_t>(n));
    word[n] = 0;
    if (n == 3) {
        const char* at = std::strstr(DATE_NAME_ABBREVIATIONS, word);
        if (!at)
            return -1;
        int32_t k = static_cast<int32_t>(at - DATE_NAME_ABBREVIATIONS) / 3;
        return k < 7 ? 0 : k - 6;
    }
    const char* at = std::strstr(MONTH_NAMES, word);
    return at ? static_cast<int32_t>(at - MONTH_NAMES) / 10 + 1 : -1;
}

// One or two digits into value; the second is read unless ends_early says the first ends
// the number. False when a digit is missing.
bool read_one_or_two_digits(const char*& p, int32_t& value, bool (*ends_early)(char))
{
    if (!is_ascii_digit(*p))
        return false;
    value = *p++ - '0';
    if (ends_early(*p))
        return true;
    if (!is_ascii_digit(*p))
        return false;
    value = value * 10 + (*p++ - '0');
    return true;
}

bool ends_time_field(char c) { return c == ':' || is_blank(c) || is_zulu(c) || c == 0; }
bool ends_seconds(char c) { return c == 0 || c == '.' || is_blank(c) || is_zulu(c); }
bool ends_at_separator(char c) { return c == '-' || c == '/' || c == 0; }
bool ends_at_comma(char c) { return c == ',' || is_blank(c) || c == 0; }
bool ends_at_blank(char c) { return is_blank(c) || c == 0; }
bool ends_at_colon(char c) { return c == ':' || is_blank(c) || c == 0; }

// hh[:mm[:ss]] with one-digit fields where a separator follows; an hour or a minute ends the
// time at a blank or Z. 0 with the cursor on the character that ended the time, else -1.
int32_t parse_time_of_day(const char*& cursor, int32_t& hour, int32_t& minute, int32_t& second)
{
    const char* p = cursor;
    minute = 0;
    second = 0;
    if (!read_one_or_two_digits(p, hour, ends_time_field))
        return -1;
    if (is_blank(*p) || is_zulu(*p)) {
        cursor = p;
        return 0;
    }
    if (*p++ != ':')
        return -1;
    if (!read_one_or_two_digits(p, minute, ends_time_field))
        return -1;
    if (is_blank(*p) || is_zulu(*p)) {
        cursor = p;
        return 0;
    }
    if (*p++ != ':')
        return -1;
    if (!read_one_or_two_digits(p, second, ends_seconds))
        return -1;
    cursor = p;
    return 0;
}

// The digits after a '.': one to three, the first two each followed by a digit, a blank, Z
// or the end, read as a whole number (.5 is 5 milliseconds). False when they do not follow.
bool read_milliseconds(const char*& p, int32_t& milliseconds)
{
    if (!is_ascii_digit(*p))
        return false;
    milliseconds = *p++ - '0';
    for (int32_t k = 1; k < 3; k++) {
        if (is_ascii_digit(*p)) {
            milliseconds = milliseconds * 10 + (*p++ - '0');
            continue;
        }
        if (is_blank(*p) || *p == 'Z' || *p == 0)
            break;
        return false;
    }
    return true;
}

// A zone offset after GMT or UTC: a sign, hours, an optional ':' and minutes, in minutes
// (the sign covers both parts: -03:30 is -210). 0 when no sign follows.
bool read_zone_offset(const char*& p, int32_t& offset)
{
    offset = 0;
    if (*p != '+' && *p != '-')
        return true;
    int32_t sign = *p++ == '-' ? -1 : 1;
    int32_t hours;
    int32_t minutes;
    if (!read_one_or_two_digits(p, hours, ends_at_colon))
        return false;
    if (*p == ':')
        p++;
    if (!read_one_or_two_digits(p, minutes, ends_seconds))
        return false;
    offset = sign * (hours * 60 + minutes);
    return true;
}

// The UTC offset of the clock's current instant from its local and UTC calendar fields.
int32_t compute_local_utc_offset()
{
    int64_t now = now_seconds();
    CalendarTime local = local_calendar(now);
    CalendarTime utc = utc_calendar(now);
    int32_t offset = (local.hour - utc.hour) * 60 + (local.minute - utc.minute);
    int32_t local_date = (local.year * 16 + local.month) * 32 + local.day;
    int32_t utc_date = (utc.year * 16 + utc.month) * 32 + utc.day;
    if (local_date > utc_date)
        offset += 1440;
    if (local_date < utc_date)
        offset -= 1440;
    return offset;
}

// The fields of components checked: each an Integer of 0 or more, the year at most 3000
// (below 100 it counts from 1900) and 1970 or later, the day 1 or more. Milliseconds of
// 1000 or more carry into the seconds.
struct Components {
    int64_t year, month, day, hour, minute, second;
    int32_t milliseconds;
};

Components read_components(const ValueHandle* values, int32_t count)
{
    int64_t given[COMPONENT_LIMIT] = {0, 0, 1, 0, 0, 0, 0};
    for (int32_t i = 0; i < count; i++) {
        if (value_type(values[i]) != TYPE_INTEGER || integer_value(values[i]) < 0)
            raise_eval_error(ERR_BAD_DATE_COMPONENT);
        given[i] = integer_value(values[i]);
    }
    if (given[0] > 3000)
        raise_eval_error(ERR_BAD_DATE_COMPONENT);
    if (given[0] < 100)
        given[0] += 1900;
    if (given[0] < 1970 || given[2] < 1)
        raise_before_1970();
    return {given[0], given[1], given[2], given[3], given[4], given[5] + given[6] / 1000,
            static_cast<int32_t>(given[6] % 1000)};
}

// Months brought into 0-11 by moving whole years.
void carry_months(int64_t& year, int64_t& month)
{
    int64_t years = month >= 0 ? month / 12 : -((11 - month) / 12);
    year += years;
    month -= years * 12;
}

}  // namespace

DateValue read_date_value(const uint8_t* cell)
{
    return {date_year(cell), date_month(cell), date_day(cell), date_weekday(cell), date_hour(cell), date_minute(cell), date_second(cell),
            static_cast<int32_t>(date_milliseconds(cell) & 0x3FF), date_seconds(cell)};
}

int32_t get_local_utc_offset()
{
    if (utc_offset_minutes == 0)
        utc_offset_minutes = compute_local_utc_offset();
    return utc_offset_minutes;
}

CalendarTime local_fields_of(int64_t seconds)
{
    CalendarTime local;
    if (seconds < 0 || seconds > DATE_SECONDS_LIMIT || !try_local_calendar(seconds, &local))
        raise_eval_error(ERR_DATE_OUT_OF_RANGE);
    return local;
}

int64_t local_seconds_of(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    // Every field but the year and month fits an int: they come from 32-bit values and the
    // conversion carries them in 64-bit arithmetic.
    carry_months(year, month);
    if (year <= -YEAR_LIMIT || year >= YEAR_LIMIT || day > INT32_MAX || hour > INT32_MAX || minute > INT32_MAX ||
        second > INT32_MAX || hour < INT32_MIN || minute < INT32_MIN || second < INT32_MIN)
        return INT64_MAX;
    CalendarTime fields{static_cast<int>(year), static_cast<int>(month) + 1, static_cast<int>(day),
                        static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second), 0, 0};
    return local_calendar_to_seconds(fields);
}

int64_t utc_seconds_of(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    carry_months(year, month);  // 64-bit arithmetic holds every year 32-bit months reach
    CalendarTime fields{static_cast<int>(year), static_cast<int>(month) + 1, 1, 0, 0, 0, 0, 0};
    return utc_calendar_to_seconds(fields) + (day - 1) * 86400 + hour * 3600 + minute * 60 + second;
}

void store_date_instant(uint8_t* cell, int64_t seconds, const CalendarTime& local)
{
    set_date_month(cell, static_cast<uint8_t>(local.month - 1));
    set_date_hour(cell, static_cast<uint8_t>(local.hour));
    set_date_day_and_weekday(cell, static_cast<uint8_t>(local.day | local.weekday << 5));
    set_date_minute(cell, static_cast<uint8_t>(local.minute));
    set_date_second(cell, static_cast<uint8_t>(local.second));
    set_date_year(cell, static_cast<uint16_t>(local.year));
    set_date_seconds(cell, static_cast<uint32_t>(seconds));
}

ValueHandle make_date_from_time(int64_t seconds, int32_t milliseconds)
{
    CalendarTime local = local_fields_of(seconds);
    ValueHandle date;
    uint8_t* cell = alloc_cell(TYPE_DATE, &date, 0);
    store_date_instant(cell, seconds, local);
    set_date_milliseconds(cell, static_cast<uint32_t>(milliseconds) & 0x3FF);
    return date;
}

// yyyy-m-d, yyyy/m/d or yyyymmdd, then T or a blank and a time of day, then optionally
// milliseconds; whatever follows is ignored and the fields are local time.
int64_t parse_date_string(const char* text, int32_t* milliseconds)
{
    const char* p = skip_blanks(text);
    if (!is_ascii_digit(p[0]) || p[1] == 0 || !is_ascii_digit(p[2]))
        return parse_date_text(text, milliseconds);
    if (!is_ascii_digit(p[1]) || !is_ascii_digit(p[3]))
        raise_numeric_text_error();
    int32_t year = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
    p += 4;
    int32_t month;
    int32_t day;
    if (*p == '-' || *p == '/') {
        char separator = *p++;
        if (!read_one_or_two_digits(p, month, ends_at_separator) || *p++ != separator ||
            !read_one_or_two_digits(p, day, ends_at_comma))
            raise_numeric_text_error();
    } else if (!read_one_or_two_digits(p, month, ends_at_comma) || !read_one_or_two_digits(p, day, ends_at_comma)) {
        raise_numeric_text_error();
    }
    if (*p != 'T' && !is_blank(*p))
        raise_numeric_text_error();
    p++;
    int32_t hour, minute, second;
    if (parse_time_of_day(p, hour, minute, second) != 0)
        raise_numeric_text_error();
    p = skip_blanks(p);
    *milliseconds = 0;
    if (*p == '.' && !read_milliseconds(++p, *milliseconds))
        raise_numeric_text_error();
    month -= 1;
    if (year < 1970 || month < 0 || day < 1)
        raise_before_1970();
    return local_seconds_of(year, month, day, hour, minute, second);
}

namespace {

// A day: one digit when ends_early says so, else two.
void read_day(const char*& p, int32_t& day, bool (*ends_early)(char))
{
    if (!read_one_or_two_digits(p, day, ends_early))
        raise_textual_error();
}

// A month name, 0-11.
int32_t read_month_name(const char*& p)
{
    int32_t name = lookup_date_name(p);
    if (name < 1)
        raise_textual_error();
    return name - 1;
}

// Blanks, then an optional ',' with the blanks after it.
const char* skip_comma(const char* p)
{
    p = skip_blanks(p);
    return *p == ',' ? skip_blanks(p + 1) : p;
}

}  // namespace

// [weekday[,]] day month or month day, then the year, a time of day, optional milliseconds
// and an optional GMT or UTC zone with its offset; nothing else may follow. With a zone the
// fields count as time in that zone, else as local time.
int64_t parse_date_text(const char* text, int32_t* milliseconds)
{
    const char* p = skip_blanks(text);
    int32_t day;
    int32_t month;
    if (is_ascii_digit(*p)) {
        read_day(p, day, ends_at_blank);
        p = skip_blanks(p);
        month = read_month_name(p);
    } else {
        int32_t name = lookup_date_name(p);
        if (name < 0)
            raise_textual_error();
        if (name == 0) {
            p = skip_comma(p);
            if (is_ascii_digit(*p)) {
                read_day(p, day, ends_at_comma);
                p = skip_blanks(p);
                month = read_month_name(p);
            } else {
                month = read_month_name(p);
                p = skip_blanks(p);
                read_day(p, day, ends_at_comma);
            }
        } else {
            month = name - 1;
            p = skip_blanks(p);
            read_day(p, day, ends_at_comma);
        }
    }
    p = skip_comma(p);
    int32_t digits = 0;
    int32_t year = 0;
    while (digits < 4 && is_ascii_digit(p[digits]))
        year = year * 10 + (p[digits++] - '0');
    if ((digits == 2 || digits == 3) && is_blank(p[digits]))
        year += 1900;
    else if (digits != 4)
        raise_textual_error();
    p = skip_comma(p + digits);
    int32_t hour, minute, second;
    if (parse_time_of_day(p, hour, minute, second) != 0)
        raise_textual_error();
    p = skip_blanks(p);
    *milliseconds = 0;
    if (*p == '.' && !read_milliseconds(++p, *milliseconds))
        raise_textual_error();
    p = skip_blanks(p);
    bool zoned = std::strncmp(p, "GMT", 3) == 0 || std::strncmp(p, "UTC", 3) == 0;
    int32_t zone_offset = 0;
    if (zoned) {
        p = skip_blanks(p + 3);
        if (!read_zone_offset(p, zone_offset))
            raise_textual_error();
    }
    if (*skip_blanks(p) != 0)
        raise_textual_error();
    if (year < 1970 || day < 1)
        raise_before_1970();
    if (zoned)
        return utc_seconds_of(year, month, day, hour, minute, second) - zone_offset * 60;
    return local_seconds_of(year, month, day, hour, minute, second);
}

int64_t time_from_components(const ValueHandle* values, int32_t count, int32_t* milliseconds)
{
    Components c = read_components(values, count);
    *milliseconds = c.milliseconds;
    return local_seconds_of(c.year, c.month, c.day, c.hour, c.minute, c.second);
}

int64_t utc_time_from_components(const ValueHandle* values, int32_t count, int32_t* milliseconds)
{
    Components c = read_components(values, count);
    *milliseconds = c.milliseconds;
    return utc_seconds_of(c.year, c.month, c.day, c.hour, c.minute, c.second);
}

namespace {

// Milliseconds since 1970 to whole seconds, truncated toward zero; the remainder is dropped.
// A count no instant of a Date can have becomes -1, which the maker refuses.
int64_t seconds_of_time_value(ValueHandle value)
{
    if (value_type(value) == TYPE_INTEGER)
        return integer_value(value) / 1000;
    double seconds = std::trunc(double_value(value) / 1000.0);
    if (!(seconds >= 0.0 && seconds <= static_cast<double>(DATE_SECONDS_LIMIT)))
        return -1;
    return static_cast<int64_t>(seconds);
}

}  // namespace

// Date(...) and new Date(...): the clock, a time value, a date text, or 2 to 7 components.
// The arguments are the Operation's operands, evaluated here.
ValueHandle date_construct(uint8_t* op)
{
    int32_t argc = operation_count(op);
    if (argc > COMPONENT_LIMIT)
        raise_eval_error(ERR_BAD_DATE_ARGUMENT);
    if (argc == 0) {
        int64_t now = now_milliseconds();
        return make_date_from_time(now / 1000, static_cast<int32_t>(now % 1000));
    }
    if (argc == 1) {
        OperandGuard value(evaluate(operation_operand(op, 0)));
        int type = value_type(value.value);
        if (type == TYPE_INTEGER || type == TYPE_DOUBLE)
            return make_date_from_time(seconds_of_time_value(value.value), 0);
        if (type != TYPE_STRING)
            return VALUE_UNDEFINED;
        int32_t milliseconds;
        int64_t seconds = parse_date_string(string_text(value.value), &milliseconds);
        return make_date_from_time(seconds, milliseconds);
    }
    // Each component is held while the later ones run, which may reassign its variable.
    struct Arguments {
        ValueHandle values[COMPONENT_LIMIT];
        int32_t count = 0;
        ~Arguments()
        {
            for (int32_t i = 0; i < count; i++)
                release_value(values[i]);
        }
    } args;
    for (int32_t i = 0; i < argc; i++) {
        args.values[i] = add_ref(evaluate(operation_operand(op, i)));
        args.count = i + 1;
    }
    int32_t milliseconds;
    int64_t seconds = time_from_components(args.values, argc, &milliseconds);
    return make_date_from_time(seconds, milliseconds);
}
