// Dates, times and elapsed times.

#include <gtest/gtest.h>

#include "format_test_util.h"

using namespace cellora;
using cellora::test::formatted;

namespace {

// One row of a table test: a format code, the serial value it formats, and the exact text expected
// back.
struct Case {
    const char* code;
    double value;
    const char* want;
};

// Serial values count days, so one second is 1/86400 of a day; for example, 75 * Second is 75
// seconds, which "mm:ss" shows as 01:15.
constexpr double Second = 1.0 / 86400;

}  // namespace

TEST(FormatDate, Dates) {
    // Serial 45000 reads as March 15, 2023, and 45365 as March 14, 2024. A value just short of the
    // next day, 45365.99999999, still shows its own date. The "[Red]" colour and the quoted "Due "
    // do not disturb the date parts.
    const Case cases[] = {
        {"m/d/yyyy", 45000, "3/15/2023"},
        {"d-mmm-yy", 45000, "15-Mar-23"},
        {"dddd, mmmm d, yyyy", 45000, "Wednesday, March 15, 2023"},
        {"dddd, mmmm d, yyyy", 45365, "Thursday, March 14, 2024"},
        {"ddd dd mmm", 45365, "Thu 14 Mar"},
        {"mm/dd/yy", 45301, "01/10/24"},
        {"y yy yyy yyyy", 45365, "24 24 2024 2024"},
        {"m mm mmm mmmm mmmmm mmmmmm", 45365, "3 03 Mar March M March"},
        {"d dd ddd dddd ddddd", 45365, "14 14 Thu Thursday Thursday"},
        {"mm", 45365, "03"},  // alone, "mm" is a month
        {"YYYY-MM-DD", 45365, "2024-03-14"},
        {"m/d/yyyy h:mm", 45365.5, "3/14/2024 12:00"},
        {"m/d/yyyy", 45365.99999999, "3/14/2024"},
        {"[Red]d-mmm", 45365, "14-Mar"},
        {"\"Due \"d mmm", 45365, "Due 14 Mar"},
    };
    for (const auto& c : cases) {
        // The code and value are streamed into the failure message so that a failing row names
        // itself.
        EXPECT_EQ(formatted(c.value, c.code), c.want) << c.code << " " << c.value;
    }
    // The colour is not part of the text, so it is checked apart: "[Red]" yields "#e00000".
    EXPECT_EQ(cellora::test::colorOf(45365, "[Red]d-mmm"), "#e00000");
}

// Serial 60 shows as 2/29/1900, a date the true calendar lacks. Because of it, the weekdays of
// serials 1 to 60 run one day off from the real ones: serial 1 reads Sunday. Serial 0 shows as
// 12/31/1899.
TEST(FormatDate, TheFictitiousLeapDayOf1900) {
    const Case cases[] = {
        {"m/d/yyyy", 1, "1/1/1900"},   {"m/d/yyyy", 59, "2/28/1900"}, {"m/d/yyyy", 60, "2/29/1900"},
        {"m/d/yyyy", 61, "3/1/1900"},  {"dddd", 59, "Tuesday"},       {"dddd", 60, "Wednesday"},
        {"dddd", 61, "Thursday"},  // from here on the weekday is the true one
        {"m/d/yyyy", 0, "12/31/1899"}, {"dddd", 1, "Sunday"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatted(c.value, c.code), c.want) << c.code << " " << c.value;
    }
}

// The fractional part of a value is the time of day: 0.75 is 18:00, and 13.5 / 24 is 1:30 PM. An
// "m" or "mm" next to hours or seconds means minutes. Fractional seconds follow the number of
// zeros after the point.
TEST(FormatDate, Times) {
    const Case cases[] = {
        {"h:mm AM/PM", 0.5, "12:00 PM"},
        {"h:mm AM/PM", 0, "12:00 AM"},
        {"h:mm AM/PM", 13.5 / 24, "1:30 PM"},
        {"hh:mm:ss am/pm", 0.75, "06:00:00 PM"},
        {"h:mm a/p", 13.0 / 24, "1:00 P"},
        {"h:mm A/P", 1.0 / 24, "1:00 A"},
        {"h:mm:ss", 0.75, "18:00:00"},
        {"h:mm", 0.5 + 15.0 / 1440, "12:15"},
        {"mm:ss", 75 * Second, "01:15"},
        {"m:ss", 75 * Second, "1:15"},
        {"h:m:s", 3725 * Second, "1:2:5"},
        {"hh:mm:ss", 0.99999999999, "23:59:59"},  // held below midnight, never 24:00:00
        {"h:mm", 45365 + 7.5 / 24, "7:30"},
        {"mm:ss.0", 1.5 * Second, "00:01.5"},
        {"ss.000", 1.234 * Second, "01.234"},
        {"ss.00", 1.239 * Second, "01.23"},  // fractions of a second are cut, not rounded
        {"s.0000", 1.234 * Second, "1.2340"},
        {"h AM/PM m", 45365.5, "12 PM 3"},  // AM/PM stops the search: this "m" is the month
        {"mmss.0", 61.5 * Second, "0101.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatted(c.value, c.code), c.want) << c.code << " " << c.value;
    }
}

TEST(FormatDate, ElapsedTimesBeyondOneDay) {
    const Case cases[] = {
        {"[h]:mm:ss", 1.5, "36:00:00"},
        {"[h]:mm", 2.25, "54:00"},
        {"[hh]:mm", 0, "00:00"},
        {"[mm]:ss", 1.0 / 24, "60:00"},
        {"[ss]", 1.0 / 1440, "60"},
        {"[h]", 10000, "240000"},
        {"[s]", 1.6 * Second, "2"},                 // elapsed totals round to the second
        {"[h]:mm:ss", 1.0 / 24 - 1e-8, "1:00:00"},  // every part from the same rounded total
        {"[s].00", 1.5 * Second, "1.50"},
        {"[H]:MM", 1.75, "42:00"},
        {"[h]:mm:ss", 45365.25, "1088766:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatted(c.value, c.code), c.want) << c.code << " " << c.value;
    }
}

// Values before serial 0, or too large to be a date, fill the cell with hashes. A text value
// passes through a date code unchanged.
TEST(FormatDate, ValuesThatAreNotDates) {
    EXPECT_EQ(formatted(-1, "m/d/yyyy"), "##########");
    EXPECT_EQ(formatted(-0.5, "h:mm"), "##########");
    EXPECT_EQ(formatted(1e11, "m/d/yyyy"), "##########");
    // A negative value through a second date section loses its sign like any other.
    EXPECT_EQ(formatted(-0.5, "h:mm;h:mm"), "12:00");
    EXPECT_EQ(formatted(Value::text(u"soon"), "m/d/yyyy"), "soon");
}

// A quoted "d" is a literal, so it does not make a code a date code. A date token in a later
// section does not count either.
TEST(FormatDate, IsDateFormatLooksAtTheFirstSection) {
    EXPECT_TRUE(isDateFormat(u"m/d/yyyy"));
    EXPECT_TRUE(isDateFormat(u"[h]:mm"));
    EXPECT_TRUE(isDateFormat(u"[Red]AM/PM"));
    EXPECT_TRUE(isDateFormat(u"m/d;0"));
    EXPECT_FALSE(isDateFormat(u"0;m/d"));
    EXPECT_FALSE(isDateFormat(u"\"d\"0"));
    EXPECT_FALSE(isDateFormat(u"0.00"));
    EXPECT_FALSE(isDateFormat(u"General"));
    EXPECT_FALSE(isDateFormat(u""));
}
