// Date and time functions on the serial calendar (core/dates.h): day 0 is 30 December 1899 and
// serial 60 the fictitious 29 February 1900. A serial argument is a number; a negative one
// lies before the calendar and gives #NUM!. TODAY and NOW read the local clock.
//
// Choices worth knowing:
// - DATEDIF's "MD" counts the days from the start date moved forward by the whole months of
//   "M" (its day cut to the length of the month it lands in) to the end date, so it is never
//   negative: 31 January to 1 March 2024 is 1 day.
// - Month arithmetic (EDATE, EOMONTH, DATEDIF) works on year × 12 + month, so any count of
//   months lands on a real month; huge counts are clamped before they can overflow.

#include <cmath>

#include "core/dates.h"
#include "formula/args.h"

namespace cellora {

namespace {

EvalValue fail(ErrorCode e) {
    return EvalValue::error(e);
}

// Far beyond any date the calendar shows, and far inside what 64-bit day arithmetic holds.
constexpr double ClampLimit = 1e12;

int64_t clampedInteger(double x) {
    return static_cast<int64_t>(std::fmax(-ClampLimit, std::fmin(ClampLimit, x)));
}

// A parameter that is a date serial: a number, and #NUM! when it is negative.
struct Serial {
    double value = 0;
    static Coerced<Serial> read(const EvalValue& arg, const EvalContext& ctx) {
        auto x = argNumber(arg, ctx);
        if (x.ok() && x.value < 0) x.error = ErrorCode::Num;
        return {Serial{x.value}, x.error};
    }
};

EvalValue serialResult(double serial) {
    if (!std::isfinite(serial) || serial < 0) return fail(ErrorCode::Num);
    return EvalValue::number(serial);
}

EvalValue today() {
    return EvalValue::number(todaySerial());
}

EvalValue now() {
    return EvalValue::number(nowSerial());
}

EvalValue date(double year, double month, double day) {
    year = std::floor(year);
    if (!(year >= 0 && year <= 9999)) return fail(ErrorCode::Num);
    if (year < 1900) year += 1900;
    return serialResult(dateToSerial(static_cast<int64_t>(year), clampedInteger(std::floor(month)),
                                     clampedInteger(std::floor(day))));
}

EvalValue timeOfDay(double hours, double minutes, double seconds) {
    // Summed from +0, so that three negative zeros make 0 rather than -0.
    const double total = 0.0 + hours * 3600 + minutes * 60 + seconds;
    if (!(total >= 0) || !std::isfinite(total)) return fail(ErrorCode::Num);
    // Whole days are dropped in seconds, where they are exact: TIME(25, 0, 0) is 1/24.
    return EvalValue::number(std::fmod(total, 86400) / 86400);
}

// YEAR, MONTH, DAY, HOUR, MINUTE and SECOND: one field of a serial.
template <int (*Field)(double)>
EvalValue field(Serial x) {
    return EvalValue::number(Field(x.value));
}

int year(double s) {
    return static_cast<int>(serialToDate(s).y);
}
int month(double s) {
    return serialToDate(s).m;
}
int day(double s) {
    return serialToDate(s).d;
}
int hour(double s) {
    return timeParts(s).h;
}
int minute(double s) {
    return timeParts(s).mi;
}
int second(double s) {
    return timeParts(s).s;
}

EvalValue weekday(Serial x, NumberOr<1> type) {
    const int w = weekdayIndex(x.value);
    if (type == 1) return EvalValue::number(w + 1);
    if (type == 2) return EvalValue::number((w + 6) % 7 + 1);
    if (type == 3) return EvalValue::number((w + 6) % 7);
    return fail(ErrorCode::Num);
}

// DATEVALUE keeps the whole days of a parsed text, TIMEVALUE the fraction.
template <bool WholeDays>
EvalValue parsedText(const Text& s) {
    const auto serial = parseDateTimeText(s.view());
    if (!serial) return fail(ErrorCode::Value);
    const double days = std::floor(*serial);
    return EvalValue::number(WholeDays ? days : *serial - days);
}

EvalValue days(Serial end, Serial start) {
    return EvalValue::number(std::floor(end.value) - std::floor(start.value));
}

// A month counted from year 0: year × 12 + month − 1.
int64_t monthIndex(const DateParts& d) {
    return d.y * 12 + (d.m - 1);
}

int64_t floorDiv12(int64_t s) {
    return s >= 0 ? s / 12 : -((-s + 11) / 12);
}

// The date `months` whole months after `d`, its day cut to the length of the month reached;
// `lastDay` asks for that month's last day instead.
double shiftMonths(const DateParts& d, int64_t months, bool lastDay) {
    const int64_t s = monthIndex(d) + months;
    const int64_t y = floorDiv12(s);
    const int m = static_cast<int>(s - y * 12) + 1;
    const int length = daysInMonth(y, m);
    return dateToSerial(y, m, lastDay ? length : std::min(d.d, length));
}

// EDATE and EOMONTH: the months truncated toward zero.
template <bool LastDay>
EvalValue monthsAfter(Serial start, double months) {
    return serialResult(
        shiftMonths(serialToDate(start.value), clampedInteger(std::trunc(months)), LastDay));
}

EvalValue datedif(Serial start, Serial end, const Text& unit) {
    const double from = std::floor(start.value), to = std::floor(end.value);
    if (to < from) return fail(ErrorCode::Num);
    const DateParts a = serialToDate(from), b = serialToDate(to);
    const int64_t months = monthIndex(b) - monthIndex(a) - (b.d < a.d ? 1 : 0);
    const std::u16string u = toUpper(unit.view());
    if (u == u"D") return EvalValue::number(to - from);
    if (u == u"M") return EvalValue::number(static_cast<double>(months));
    if (u == u"Y") return EvalValue::number(static_cast<double>(months / 12));
    if (u == u"YM") return EvalValue::number(static_cast<double>(months % 12));
    if (u == u"MD") return EvalValue::number(to - (months ? shiftMonths(a, months, false) : from));
    return fail(ErrorCode::Num);
}

constexpr std::u16string_view Serial = u"serial_number";

// clang-format off
constexpr FunctionSpec Table[] = {
    // name           min max category            volatile body                       lazy     sig / desc
    {u"DATE",         3,  3,  Category::DateTime, false, typed<date>,               nullptr, u"year, month, day", u"Returns the serial number of a particular date."},
    {u"DATEDIF",      3,  3,  Category::DateTime, false, typed<datedif>,            nullptr, u"start_date, end_date, unit", u"Calculates the difference between two dates."},
    {u"DATEVALUE",    1,  1,  Category::DateTime, false, typed<parsedText<true>>,   nullptr, u"date_text", u"Converts a date in the form of text to a serial number."},
    {u"DAY",          1,  1,  Category::DateTime, false, typed<field<day>>,         nullptr, Serial, u"Converts a serial number to a day of the month."},
    {u"DAYS",         2,  2,  Category::DateTime, false, typed<days>,               nullptr, u"end_date, start_date", u"Returns the number of days between two dates."},
    {u"EDATE",        2,  2,  Category::DateTime, false, typed<monthsAfter<false>>, nullptr, u"start_date, months", u"Returns the date that is the indicated number of months before or after the start date."},
    {u"EOMONTH",      2,  2,  Category::DateTime, false, typed<monthsAfter<true>>,  nullptr, u"start_date, months", u"Returns the last day of the month before or after a specified number of months."},
    {u"HOUR",         1,  1,  Category::DateTime, false, typed<field<hour>>,        nullptr, Serial, u"Converts a serial number to an hour."},
    {u"MINUTE",       1,  1,  Category::DateTime, false, typed<field<minute>>,      nullptr, Serial, u"Converts a serial number to a minute."},
    {u"MONTH",        1,  1,  Category::DateTime, false, typed<field<month>>,       nullptr, Serial, u"Converts a serial number to a month."},
    {u"NOW",          0,  0,  Category::DateTime, true,  typed<now>,                nullptr, u"", u"Returns the current date and time."},
    {u"SECOND",       1,  1,  Category::DateTime, false, typed<field<second>>,      nullptr, Serial, u"Converts a serial number to a second."},
    {u"TIME",         3,  3,  Category::DateTime, false, typed<timeOfDay>,          nullptr, u"hour, minute, second", u"Returns the serial number of a particular time."},
    {u"TIMEVALUE",    1,  1,  Category::DateTime, false, typed<parsedText<false>>,  nullptr, u"time_text", u"Converts a time in the form of text to a serial number."},
    {u"TODAY",        0,  0,  Category::DateTime, true,  typed<today>,              nullptr, u"", u"Returns the current date."},
    {u"WEEKDAY",      1,  2,  Category::DateTime, false, typed<weekday>,            nullptr, u"serial_number, [return_type]", u"Converts a serial number to a day of the week."},
    {u"YEAR",         1,  1,  Category::DateTime, false, typed<field<year>>,        nullptr, Serial, u"Converts a serial number to a year."},
};
// clang-format on

}  // namespace

std::span<const FunctionSpec> dateFunctions() {
    return Table;
}

}  // namespace cellora
