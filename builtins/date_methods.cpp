// The Date statics (now, parse, UTC) and the methods of Date values: the two tables, their
// handler arrays and the handlers. The cell, the parsers and the components are in
// date_value.cpp, the texts in date_text.cpp.
#include "builtins/date_methods.h"

#include <cmath>
#include <iterator>

#include "builtins/date_text.h"
#include "builtins/date_value.h"
#include "engine/values/cell_layouts.h"
#include "engine/values/errors.h"

namespace {

// The handlers, defined below the tables.
ValueHandle date_now(const MethodCall& call);
ValueHandle date_parse(const MethodCall& call);
ValueHandle date_utc(const MethodCall& call);
ValueHandle date_get_date(const MethodCall& call);
ValueHandle date_get_day(const MethodCall& call);
ValueHandle date_get_full_year(const MethodCall& call);
ValueHandle date_get_hours(const MethodCall& call);
ValueHandle date_get_milliseconds(const MethodCall& call);
ValueHandle date_get_minutes(const MethodCall& call);
ValueHandle date_get_month(const MethodCall& call);
ValueHandle date_get_seconds(const MethodCall& call);
ValueHandle date_get_time(const MethodCall& call);
ValueHandle date_get_timezone_offset(const MethodCall& call);
ValueHandle date_set_date(const MethodCall& call);
ValueHandle date_set_full_year(const MethodCall& call);
ValueHandle date_set_hours(const MethodCall& call);
ValueHandle date_set_milliseconds(const MethodCall& call);
ValueHandle date_set_minutes(const MethodCall& call);
ValueHandle date_set_month(const MethodCall& call);
ValueHandle date_set_seconds(const MethodCall& call);
ValueHandle date_set_time(const MethodCall& call);
// No handler for the UTC seconds or milliseconds is declared here: DATE_HANDLERS puts the local
// getters in those two columns.
ValueHandle date_get_utc_date(const MethodCall& call);
ValueHandle date_get_utc_day(const MethodCall& call);
ValueHandle date_get_utc_full_year(const MethodCall& call);
ValueHandle date_get_utc_hours(const MethodCall& call);
ValueHandle date_get_utc_minutes(const MethodCall& call);
ValueHandle date_get_utc_month(const MethodCall& call);
ValueHandle date_to_date_string(const MethodCall& call);
ValueHandle date_to_iso_string(const MethodCall& call);
ValueHandle date_to_string(const MethodCall& call);
ValueHandle date_to_time_string(const MethodCall& call);
ValueHandle date_to_utc_string(const MethodCall& call);

// Eight-byte columns, the fourth blank; handler i serves column i. Counts: below 10 exact, a
// digit the minimum; maxima: a digit, or N for none.
constexpr char DATE_STATIC_NAMES[] =
    "now     "   // 0
    "parse   "   // 1
    "UTC     "   // 2
    "        ";  // 3, no method
// A number and a digit character mean different things here: parse's 1 asks for exactly one
// argument, while UTC's '1' asks for at least one, and the '7' in the maxima row caps it at seven.
// date_parse reads args[0] without looking at argc, so it relies on this count being enforced
// before the call.
constexpr uint8_t DATE_STATIC_COUNTS[] = {0, 1, '1', 0};
constexpr uint8_t DATE_STATIC_MAXIMA[] = {'N', 'N', '7', 'N'};
constexpr MethodHandler DATE_STATIC_HANDLERS[] = {date_now, date_parse, date_utc, nullptr};
// The subtraction drops the literal's closing NUL: 4 columns of 8 characters make 32. A name
// padded to the wrong width would move every later name off its handler, and this stops the build
// when the total no longer fits.
static_assert(sizeof DATE_STATIC_NAMES - 1 == 8 * std::size(DATE_STATIC_HANDLERS));
static_assert(std::size(DATE_STATIC_COUNTS) == std::size(DATE_STATIC_HANDLERS));
static_assert(std::size(DATE_STATIC_MAXIMA) == std::size(DATE_STATIC_HANDLERS));

// Twenty-byte columns; handler i serves column i. Columns 26-32 hold only blanks, so no name
// selects them.
constexpr char DATE_METHOD_NAMES[] =
    "getDate             "   // 0
    "getDay              "   // 1
    "getFullYear         "   // 2
    "getHours            "   // 3
    "getMilliseconds     "   // 4
    "getMinutes          "   // 5
    "getMonth            "   // 6
    "getSeconds          "   // 7
    "getTime             "   // 8
    "getTimezoneOffset   "   // 9
    "setDate             "   // 10
    "setFullYear         "   // 11
    "setHours            "   // 12
    "setMilliseconds     "   // 13
    "setMinutes          "   // 14
    "setMonth            "   // 15
    "setSeconds          "   // 16
    "setTime             "   // 17
    "getUTCDate          "   // 18
    "getUTCDay           "   // 19
    "getUTCFullYear      "   // 20
    "getUTCHours         "   // 21
    "getUTCMilliseconds  "   // 22
    "getUTCMinutes       "   // 23
    "getUTCMonth         "   // 24
    "getUTCSeconds       "   // 25
    "                    "   // 26
    "                    "   // 27
    "                    "   // 28
    "                    "   // 29
    "                    "   // 30
    "                    "   // 31
    "                    "   // 32
    "toDateString        "   // 33
    "toISOString         "   // 34
    "toString            "   // 35
    "toTimeString        "   // 36
    "toJSON              "   // 37
    "toUTCString         ";  // 38
// The setters read args[0], or loop up to argc, without checking the count themselves, so these
// entries are their precondition. An exact count such as setDate's 1 needs no maximum, which is
// why its entry in the next array is 'N'.
constexpr uint8_t DATE_METHOD_COUNTS[] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,           // 0-9 getters
    1, '1', '1', 1, '1', '1', '1', 1,       // 10-17 setters
    0, 0, 0, 0, 0, 0, 0, 0,                 // 18-25 UTC getters
    '1', '1', '1', 1, '1', '1', '1',        // 26-32 blank
    0, 0, 0, 0, 0, 0,                       // 33-38 texts
};
// A setter's maximum is also the bound that keeps set_calendar_fields inside its array of seven
// fields. setHours starts at HOUR, index 3, and with four arguments ends at index 6, MILLISECOND;
// a maximum of '5' would write past the end. setFullYear and setMonth stop at the day, so they
// never reach the time of day.
constexpr uint8_t DATE_METHOD_MAXIMA[] = {
    'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N',
    'N', '3', '4', 'N', '3', '2', '2', 'N',
    'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N',
    'N', '3', '4', 'N', '3', '2', '2',
    'N', 'N', 'N', 'N', 'N', 'N',
};
// Three handlers serve two columns each. Milliseconds are the same in every zone, so column 22
// reuses the local getter; column 25 does so for the seconds, which holds as long as the local
// offset is a whole number of minutes. toJSON, column 37, gives the ISO text. The null entries
// keep the later handlers in line with their names.
constexpr MethodHandler DATE_HANDLERS[] = {
    date_get_date, date_get_day, date_get_full_year, date_get_hours, date_get_milliseconds,
    date_get_minutes, date_get_month, date_get_seconds, date_get_time, date_get_timezone_offset,
    date_set_date, date_set_full_year, date_set_hours, date_set_milliseconds, date_set_minutes,
    date_set_month, date_set_seconds, date_set_time,
    date_get_utc_date, date_get_utc_day, date_get_utc_full_year, date_get_utc_hours,
    date_get_milliseconds, date_get_utc_minutes, date_get_utc_month, date_get_seconds,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    date_to_date_string, date_to_iso_string, date_to_string, date_to_time_string, date_to_iso_string,
    date_to_utc_string,
};
// 39 columns of 20 characters, 780 in all. A new method needs an entry at the same position in all
// four arrays, and these three checks catch a missing one but not two that are swapped.
static_assert(sizeof DATE_METHOD_NAMES - 1 == 20 * std::size(DATE_HANDLERS));
static_assert(std::size(DATE_METHOD_COUNTS) == std::size(DATE_HANDLERS));
static_assert(std::size(DATE_METHOD_MAXIMA) == std::size(DATE_HANDLERS));

}  // namespace

// The width given here, 8, must be the padding used in the names literal, since columns are found
// by it. The handlers named above are defined further down, in the same unnamed namespace opened
// again.
const BuiltinMethodTable DATE_STATICS = {
    DATE_STATIC_NAMES, 8, DATE_STATIC_COUNTS, DATE_STATIC_MAXIMA, DATE_STATIC_HANDLERS,
    static_cast<int32_t>(std::size(DATE_STATIC_HANDLERS)), ERR_BAD_DATE_STATIC, ERR_DATE_STATIC_ARGUMENT_COUNT,
    ERR_DATE_STATIC_TOO_MANY_ARGUMENTS,
};
const BuiltinMethodTable DATE_METHODS = {
    DATE_METHOD_NAMES, 20, DATE_METHOD_COUNTS, DATE_METHOD_MAXIMA, DATE_HANDLERS,
    static_cast<int32_t>(std::size(DATE_HANDLERS)), ERR_BAD_DATE_METHOD, ERR_DATE_METHOD_ARGUMENT_COUNT,
    ERR_DATE_METHOD_TOO_MANY_ARGUMENTS,
};

namespace {

// Gives the fields as they are in the cell at the moment of the call. A setter must therefore read
// again after it has written, or it would answer with the old time.
DateValue receiver_date(const MethodCall& call) { return read_date_value(call.receiver_address); }
// The common result of getTime and of the setters that read the cell back. It is a Float because
// milliseconds since 1970 outgrow a 32-bit Integer after about 25 days.
ValueHandle make_time_value(const DateValue& date) { return make_double(date_time_value(date)); }

// Statics.

// Whole seconds: unlike a Date made from the clock, no milliseconds.
ValueHandle date_now(const MethodCall&) { return make_double(static_cast<double>(now_seconds()) * 1000.0); }

ValueHandle date_parse(const MethodCall& call)
{
    // Other types are refused, not converted to text first.
    if (value_type(call.args[0]) != TYPE_STRING)
        raise_eval_error(ERR_BAD_DATE_PARSE_TEXT);
    int32_t milliseconds;
    int64_t seconds = parse_date_string(string_text(call.args[0]), &milliseconds);
    // The parser gives whole seconds and the remaining milliseconds apart; 5 seconds and 250
    // milliseconds become 5250.0.
    return make_double(static_cast<double>(seconds) * 1000.0 + milliseconds);
}

// The components read as UTC, whatever the local zone.
ValueHandle date_utc(const MethodCall& call)
{
    int32_t milliseconds;
    // argc goes along because one to seven components may be given, and args holds only that many.
    int64_t seconds = utc_time_from_components(call.args, call.argc, &milliseconds);
    return make_double(static_cast<double>(seconds) * 1000.0 + milliseconds);
}

// Getters of the local fields.

ValueHandle date_get_date(const MethodCall& call) { return make_integer(receiver_date(call).day); }
ValueHandle date_get_day(const MethodCall& call) { return make_integer(receiver_date(call).weekday); }
ValueHandle date_get_full_year(const MethodCall& call) { return make_integer(receiver_date(call).year); }
ValueHandle date_get_hours(const MethodCall& call) { return make_integer(receiver_date(call).hour); }
ValueHandle date_get_milliseconds(const MethodCall& call) { return make_integer(receiver_date(call).milliseconds); }
ValueHandle date_get_minutes(const MethodCall& call) { return make_integer(receiver_date(call).minute); }
// This month goes out as stored, counted from 0, unlike the one in CalendarTime that
// date_get_utc_month has to lower by 1.
ValueHandle date_get_month(const MethodCall& call) { return make_integer(receiver_date(call).month); }
ValueHandle date_get_seconds(const MethodCall& call) { return make_integer(receiver_date(call).second); }
ValueHandle date_get_time(const MethodCall& call) { return make_time_value(receiver_date(call)); }
// The sign is turned round: the result is what must be added to local time to reach UTC, so a
// local offset of 120 gives -120.
ValueHandle date_get_timezone_offset(const MethodCall&) { return make_integer(-get_local_utc_offset()); }

// Getters of the UTC fields of the receiver's instant.

CalendarTime receiver_utc_fields(const MethodCall& call) { return utc_calendar(receiver_date(call).seconds); }
// The UTC getters work from the stored instant, not from the stored local fields, so day, weekday
// and year come out right when UTC is on another date than the local zone.
ValueHandle date_get_utc_date(const MethodCall& call) { return make_integer(receiver_utc_fields(call).day); }
ValueHandle date_get_utc_day(const MethodCall& call) { return make_integer(receiver_utc_fields(call).weekday); }
ValueHandle date_get_utc_full_year(const MethodCall& call) { return make_integer(receiver_utc_fields(call).year); }
ValueHandle date_get_utc_hours(const MethodCall& call) { return make_integer(receiver_utc_fields(call).hour); }
ValueHandle date_get_utc_minutes(const MethodCall& call) { return make_integer(receiver_utc_fields(call).minute); }
// CalendarTime counts months from 1 and scripts count from 0, so January's 1 becomes 0.
ValueHandle date_get_utc_month(const MethodCall& call) { return make_integer(receiver_utc_fields(call).month - 1); }

// Setters. Each checks every argument before it writes the cell, so a raise leaves the
// receiver as it was.

enum CalendarField { YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, MILLISECOND, FIELD_COUNT };

// What tells one calendar setter from another. Argument i replaces field first + i, so the order
// of CalendarField is also the order of the arguments: setHours(10, 30) replaces HOUR and MINUTE
// and keeps the seconds and milliseconds.
struct SetterRule {
    ErrorId error;        // a bad argument; the row's text names the method
    CalendarField first;  // the field the first argument replaces; the others follow it
};
constexpr SetterRule SET_FULL_YEAR = {ERR_BAD_SET_FULL_YEAR_ARGUMENT, YEAR};
constexpr SetterRule SET_MONTH = {ERR_BAD_SET_MONTH_ARGUMENT, MONTH};
constexpr SetterRule SET_DATE = {ERR_BAD_SET_DATE_ARGUMENT, DAY};
constexpr SetterRule SET_HOURS = {ERR_BAD_SET_HOURS_ARGUMENT, HOUR};
constexpr SetterRule SET_MINUTES = {ERR_BAD_SET_MINUTES_ARGUMENT, MINUTE};
constexpr SetterRule SET_SECONDS = {ERR_BAD_SET_SECONDS_ARGUMENT, SECOND};
constexpr SetterRule SET_MILLISECONDS = {ERR_BAD_SET_MILLISECONDS_ARGUMENT, MILLISECOND};

// Integer arguments, with milliseconds in 0-999.
void check_setter_arguments(const MethodCall& call, const SetterRule& rule)
{
    for (int32_t i = 0; i < call.argc; i++) {
        // Nothing is converted: a Float is refused even when its value is whole.
        if (value_type(call.args[i]) != TYPE_INTEGER)
            raise_eval_row(rule.error);
        int32_t value = integer_value(call.args[i]);
        // The sum finds the milliseconds wherever they stand among the arguments: in setSeconds(5,
        // 250) the second one is SECOND + 1, which is MILLISECOND. Only this field has a range
        // here, because it is stored directly and does not pass through the conversion that
        // carries the others over.
        if (rule.first + i == MILLISECOND && (value < 0 || value > 999))
            raise_eval_row(rule.error);
    }
}

// Replaces the calendar fields from the rule's first on with the arguments, converts them
// to an instant and back, and stores the instant's local fields; the milliseconds are the
// given ones or the kept ones. Hours, minutes and seconds out of range carry over.
ValueHandle set_calendar_fields(const MethodCall& call, const SetterRule& rule)
{
    check_setter_arguments(call, rule);
    DateValue date = receiver_date(call);
    // The values must stand in the order of CalendarField, since the loop below indexes them by
    // it.
    int64_t fields[FIELD_COUNT] = {date.year, date.month, date.day, date.hour, date.minute, date.second,
                                   date.milliseconds};
    for (int32_t i = 0; i < call.argc; i++)
        fields[rule.first + i] = integer_value(call.args[i]);
    // The test runs on the merged fields, before anything is written. A negative month or a day 0
    // raises and does not step back into the month before, so setDate(0) fails on every Date.
    if (fields[YEAR] < 1970 || fields[MONTH] < 0 || fields[DAY] < 1)
        raise_eval_error(ERR_DATE_BEFORE_1970);
    int64_t seconds = local_seconds_of(fields[YEAR], fields[MONTH], fields[DAY], fields[HOUR], fields[MINUTE],
                                       fields[SECOND]);
    // Converting back puts the fields in their normal ranges and renews those that depend on them,
    // such as the weekday. Setting hour 25 on the 10th is stored as hour 1 on the 11th, where the
    // zone's offset does not change in between.
    CalendarTime local = local_fields_of(seconds);
    uint8_t* cell = call.receiver_address;
    store_date_instant(cell, seconds, local);
    // The instant holds whole seconds only, so the milliseconds are written on their own. The cast
    // cannot change a given value, which was checked to be 0-999.
    set_date_milliseconds(cell, static_cast<uint32_t>(fields[MILLISECOND]));
    // Read from the cell again, because date still holds the fields from before the change.
    return make_time_value(read_date_value(cell));
}

// These wrappers bind a rule to the one-parameter form the table calls. For example, setMinutes(5)
// turns 10:20:30.400 into 10:05:30.400.
ValueHandle date_set_full_year(const MethodCall& call) { return set_calendar_fields(call, SET_FULL_YEAR); }
ValueHandle date_set_month(const MethodCall& call) { return set_calendar_fields(call, SET_MONTH); }
ValueHandle date_set_date(const MethodCall& call) { return set_calendar_fields(call, SET_DATE); }
ValueHandle date_set_hours(const MethodCall& call) { return set_calendar_fields(call, SET_HOURS); }
ValueHandle date_set_minutes(const MethodCall& call) { return set_calendar_fields(call, SET_MINUTES); }
ValueHandle date_set_seconds(const MethodCall& call) { return set_calendar_fields(call, SET_SECONDS); }

// Only the field is replaced; nothing is converted.
ValueHandle date_set_milliseconds(const MethodCall& call)
{
    // With this rule the first argument is itself the MILLISECOND field, so the 0-999 check
    // applies to it and the cast below loses nothing.
    check_setter_arguments(call, SET_MILLISECONDS);
    set_date_milliseconds(call.receiver_address, static_cast<uint32_t>(integer_value(call.args[0])));
    return make_time_value(receiver_date(call));
}

// The whole time from milliseconds since 1970, truncated to whole seconds that must fit a
// signed 32-bit count (a later time raises 5500, never wraps); the milliseconds become 0.
ValueHandle date_set_time(const MethodCall& call)
{
    ValueHandle t = call.args[0];
    int64_t seconds;
    if (value_type(t) == TYPE_INTEGER) {
        // Integer division drops the fraction towards zero: 1999 gives 1, and -999 gives 0, the
        // start of 1970.
        seconds = integer_value(t) / 1000;
    } else if (value_type(t) == TYPE_DOUBLE) {
        double whole = std::trunc(double_value(t) / 1000.0);
        // The range is tested before the cast, since casting a double that does not fit an int64_t
        // is undefined. 2147483647999.0 still gives 2147483647, while one millisecond more gives
        // -1, as do NaN, which fails both comparisons, and times of a full second or more before
        // 1970.
        seconds = whole >= 0.0 && whole <= INT32_MAX ? static_cast<int64_t>(whole) : -1;
    } else {
        // seconds has no value on this path, so the code relies on the raise not returning.
        raise_eval_error(ERR_BAD_SET_TIME_ARGUMENT);
    }
    // Converted before the cell is touched, so a time refused here leaves the receiver unchanged.
    CalendarTime local = local_fields_of(seconds);
    uint8_t* cell = call.receiver_address;
    store_date_instant(cell, seconds, local);
    set_date_milliseconds(cell, 0);
    // Gives the time as stored, not as passed: setTime(1999) returns 1000.0.
    return make_double(static_cast<double>(seconds) * 1000.0);
}

// Texts.

ValueHandle date_to_date_string(const MethodCall& call) { return make_date_text(call.receiver_address, DateTextForm::DATE); }
// Serves both toISOString and toJSON, so a change to this form changes both.
ValueHandle date_to_iso_string(const MethodCall& call) { return make_date_text(call.receiver_address, DateTextForm::ISO); }
ValueHandle date_to_string(const MethodCall& call) { return make_date_text(call.receiver_address, DateTextForm::FULL); }
ValueHandle date_to_time_string(const MethodCall& call) { return make_date_text(call.receiver_address, DateTextForm::TIME); }
ValueHandle date_to_utc_string(const MethodCall& call)
{
    return make_date_text(call.receiver_address, DateTextForm::UTC_TEXT);
}

}  // namespace
