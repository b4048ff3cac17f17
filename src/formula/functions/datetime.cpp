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

Coerced<double> argSerial(const EvalValue& arg, const EvalContext& ctx) {
    auto x = argNumber(arg, ctx);
    if (x.ok() && x.value < 0) x.error = ErrorCode::Num;
    return x;
}

EvalValue serialResult(double serial) {
    if (!std::isfinite(serial) || serial < 0) return fail(ErrorCode::Num);
    return EvalValue::number(serial);
}

EvalValue today(Args, const EvalContext&) {
    return EvalValue::number(todaySerial());
}

EvalValue now(Args, const EvalContext&) {
    return EvalValue::number(nowSerial());
}

EvalValue date(Args args, const EvalContext& ctx) {
    double parts[3];
    for (int i = 0; i < 3; ++i) {
        auto x = argNumber(args[i], ctx);
        if (!x.ok()) return fail(*x.error);
        parts[i] = std::floor(x.value);
    }
    double year = parts[0];
    if (!(year >= 0 && year <= 9999)) return fail(ErrorCode::Num);
    if (year < 1900) year += 1900;
    return serialResult(dateToSerial(static_cast<int64_t>(year), clampedInteger(parts[1]),
                                     clampedInteger(parts[2])));
}

EvalValue timeOfDay(Args args, const EvalContext& ctx) {
    double seconds = 0;
    constexpr double Scale[3] = {3600, 60, 1};
    for (int i = 0; i < 3; ++i) {
        auto x = argNumber(args[i], ctx);
        if (!x.ok()) return fail(*x.error);
        seconds += x.value * Scale[i];
    }
    if (!(seconds >= 0) || !std::isfinite(seconds)) return fail(ErrorCode::Num);
    // Whole days are dropped in seconds, where they are exact: TIME(25, 0, 0) is 1/24.
    return EvalValue::number(std::fmod(seconds, 86400) / 86400);
}

// YEAR, MONTH, DAY, HOUR, MINUTE and SECOND: one field of a serial.
template <int (*Field)(double)>
EvalValue field(Args args, const EvalContext& ctx) {
    auto x = argSerial(args[0], ctx);
    if (!x.ok()) return fail(*x.error);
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

EvalValue weekday(Args args, const EvalContext& ctx) {
    auto x = argSerial(args[0], ctx);
    if (!x.ok()) return fail(*x.error);
    Coerced<double> type{1, std::nullopt};
    if (args.size() > 1) type = argNumber(args[1], ctx);
    if (!type.ok()) return fail(*type.error);
    const int w = weekdayIndex(x.value);
    if (type.value == 1) return EvalValue::number(w + 1);
    if (type.value == 2) return EvalValue::number((w + 6) % 7 + 1);
    if (type.value == 3) return EvalValue::number((w + 6) % 7);
    return fail(ErrorCode::Num);
}

// DATEVALUE keeps the whole days of a parsed text, TIMEVALUE the fraction.
template <bool WholeDays>
EvalValue parsedText(Args args, const EvalContext& ctx) {
    auto s = argText(args[0], ctx);
    if (!s.ok()) return fail(*s.error);
    const auto serial = parseDateTimeText(s.value.view());
    if (!serial) return fail(ErrorCode::Value);
    const double days = std::floor(*serial);
    return EvalValue::number(WholeDays ? days : *serial - days);
}

EvalValue days(Args args, const EvalContext& ctx) {
    auto end = argSerial(args[0], ctx);
    if (!end.ok()) return fail(*end.error);
    auto start = argSerial(args[1], ctx);
    if (!start.ok()) return fail(*start.error);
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

// EDATE and EOMONTH: (start_date, months), the months truncated toward zero.
template <bool LastDay>
EvalValue monthsAfter(Args args, const EvalContext& ctx) {
    auto start = argSerial(args[0], ctx);
    if (!start.ok()) return fail(*start.error);
    auto months = argNumber(args[1], ctx);
    if (!months.ok()) return fail(*months.error);
    return serialResult(
        shiftMonths(serialToDate(start.value), clampedInteger(std::trunc(months.value)), LastDay));
}

EvalValue datedif(Args args, const EvalContext& ctx) {
    auto start = argSerial(args[0], ctx);
    if (!start.ok()) return fail(*start.error);
    auto end = argSerial(args[1], ctx);
    if (!end.ok()) return fail(*end.error);
    auto unit = argText(args[2], ctx);
    if (!unit.ok()) return fail(*unit.error);
    const double from = std::floor(start.value), to = std::floor(end.value);
    if (to < from) return fail(ErrorCode::Num);
    const DateParts a = serialToDate(from), b = serialToDate(to);
    const int64_t months = monthIndex(b) - monthIndex(a) - (b.d < a.d ? 1 : 0);
    const std::u16string u = toUpper(unit.value.view());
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
    // name           min max category            volatile body                  lazy     sig / desc
    {u"DATE",         3,  3,  Category::DateTime, false, date,                  nullptr, u"year, month, day", u"Returns the serial number of a particular date."},
    {u"DATEDIF",      3,  3,  Category::DateTime, false, datedif,               nullptr, u"start_date, end_date, unit", u"Calculates the difference between two dates."},
    {u"DATEVALUE",    1,  1,  Category::DateTime, false, parsedText<true>,      nullptr, u"date_text", u"Converts a date in the form of text to a serial number."},
    {u"DAY",          1,  1,  Category::DateTime, false, field<day>,            nullptr, Serial, u"Converts a serial number to a day of the month."},
    {u"DAYS",         2,  2,  Category::DateTime, false, days,                  nullptr, u"end_date, start_date", u"Returns the number of days between two dates."},
    {u"EDATE",        2,  2,  Category::DateTime, false, monthsAfter<false>,    nullptr, u"start_date, months", u"Returns the date that is the indicated number of months before or after the start date."},
    {u"EOMONTH",      2,  2,  Category::DateTime, false, monthsAfter<true>,     nullptr, u"start_date, months", u"Returns the last day of the month before or after a specified number of months."},
    {u"HOUR",         1,  1,  Category::DateTime, false, field<hour>,           nullptr, Serial, u"Converts a serial number to an hour."},
    {u"MINUTE",       1,  1,  Category::DateTime, false, field<minute>,         nullptr, Serial, u"Converts a serial number to a minute."},
    {u"MONTH",        1,  1,  Category::DateTime, false, field<month>,          nullptr, Serial, u"Converts a serial number to a month."},
    {u"NOW",          0,  0,  Category::DateTime, true,  now,                   nullptr, u"", u"Returns the current date and time."},
    {u"SECOND",       1,  1,  Category::DateTime, false, field<second>,         nullptr, Serial, u"Converts a serial number to a second."},
    {u"TIME",         3,  3,  Category::DateTime, false, timeOfDay,             nullptr, u"hour, minute, second", u"Returns the serial number of a particular time."},
    {u"TIMEVALUE",    1,  1,  Category::DateTime, false, parsedText<false>,     nullptr, u"time_text", u"Converts a time in the form of text to a serial number."},
    {u"TODAY",        0,  0,  Category::DateTime, true,  today,                 nullptr, u"", u"Returns the current date."},
    {u"WEEKDAY",      1,  2,  Category::DateTime, false, weekday,               nullptr, u"serial_number, [return_type]", u"Converts a serial number to a day of the week."},
    {u"YEAR",         1,  1,  Category::DateTime, false, field<year>,           nullptr, Serial, u"Converts a serial number to a year."},
};
// clang-format on

}  // namespace

std::span<const FunctionSpec> dateFunctions() {
    return Table;
}

}  // namespace cellora
