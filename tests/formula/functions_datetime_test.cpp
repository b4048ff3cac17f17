// Date and time functions on the serial calendar: 2024-03-14 is 45365, serial 60 is the
// fictitious 29 February 1900.

#include "core/dates.h"
#include "function_cases.h"

using namespace cellora;
using namespace cellora::testing;

namespace {

// Fractional parts of the arguments are dropped (2024.9, 3.9, 14.9 act as 2024, 3, 14). Months and
// days outside their ranges roll into neighbouring months and years: day 30 of February 2024 is 1
// March (45365 − 13 = 45352), and day 0 is the last day of the month before. Month 14 of 2024 is
// February 2025, and month −1 is November 2023.
TEST(DateFunctions, DateAndTimeBuildSerials) {
    // Years below 1900 have 1900 added, so 99 is 1999 and 1899 is 3799. A year of 10000 or more, a
    // negative year, or a result before serial 0 is #NUM!. DATE(1900, 3, 1) is 61 because serial
    // 60 is the fictitious day. Arguments are read left to right, so the #DIV/0! year wins over
    // the bad text month. TIME wraps hours at 24 (25 h is 1/24) and lets seconds offset negative
    // minutes (−1800 s + 3600 s = 1800 s). It keeps fractional seconds and rejects a negative
    // total.
    expectCases({
        {u"DATE(2024, 3, 14)", {}, num(45365)},
        {u"DATE(2024.9, 3.9, 14.9)", {}, num(45365)},
        {u"DATE(2024, 2, 30)", {}, num(45352)},  // 1 March 2024
        {u"DATE(2024, 3, 0)", {}, num(45351)},   // 29 February 2024
        {u"DATE(2024, 14, 1)=DATE(2025, 2, 1)", {}, logi(true)},
        {u"DATE(2024, -1, 1)=DATE(2023, 11, 1)", {}, logi(true)},
        {u"DATE(99, 1, 1)=DATE(1999, 1, 1)", {}, logi(true)},
        {u"DATE(1899, 1, 1)=DATE(3799, 1, 1)", {}, logi(true)},
        {u"DATE(1900, 1, 0)", {}, num(0)},
        {u"DATE(1900, 3, 1)", {}, num(61)},
        {u"DATE(1900, 1, -1)", {}, err(ErrorCode::Num)},
        {u"DATE(10000, 1, 1)", {}, err(ErrorCode::Num)},
        {u"DATE(-1, 1, 1)", {}, err(ErrorCode::Num)},
        {u"DATE(2024, 1E+300, 1)>0", {}, logi(true)},  // clamped, never overflowing
        {u"DATE(1/0, \"x\", 1)", {}, err(ErrorCode::Div0)},
        {u"DATE(2024, \"x\", 1)", {}, err(ErrorCode::Value)},
        {u"TIME(12, 30, 0)", {}, num(45000.0 / 86400)},
        {u"TIME(25, 0, 0)", {}, num(1.0 / 24)},
        {u"TIME(24, 0, 0)", {}, num(0)},
        {u"TIME(0, -30, 3600)", {}, num(1800.0 / 86400)},
        {u"TIME(0, 0, 0.5)", {}, num(0.5 / 86400)},
        {u"TIME(0, 0, -1)", {}, err(ErrorCode::Num)},
    });
}

// YEAR, MONTH and DAY ignore the time fraction and accept date text. Serial 0 falls in 1899,
// serial 60 reads as 29 February and 61 as 1 March. A negative serial is #NUM!, and text that is
// not a date is #VALUE!.
TEST(DateFunctions, FieldsOfASerial) {
    // HOUR, MINUTE and SECOND read the fraction (0.75 × 24 = 18 h). Serial 1 is a Sunday and
    // WEEKDAY(1) is 1, so 45365 is a Thursday. Type 1 counts Sunday as 1 (giving 5), type 2 Monday
    // as 1 (4), and type 3 Monday as 0 (3). Other types and fractional types are #NUM!.
    expectCases({
        {u"YEAR(45365.9)", {}, num(2024)},
        {u"MONTH(45365)", {}, num(3)},
        {u"DAY(45365)", {}, num(14)},
        {u"YEAR(0)", {}, num(1899)},
        {u"DAY(60)", {}, num(29)},
        {u"MONTH(60)", {}, num(2)},
        {u"DAY(61)", {}, num(1)},
        {u"MONTH(\"3/14/2024\")", {}, num(3)},
        {u"YEAR(-1)", {}, err(ErrorCode::Num)},
        {u"YEAR(\"abc\")", {}, err(ErrorCode::Value)},
        {u"HOUR(0.75)", {}, num(18)},
        {u"MINUTE(0.5 + 1/1440)", {}, num(1)},
        {u"SECOND(1.5/86400)", {}, num(1)},
        {u"SECOND(0.99999999999)", {}, num(59)},  // 23:59:59.999, never midnight
        {u"HOUR(0.99999999999)", {}, num(23)},
        {u"HOUR(-0.5)", {}, err(ErrorCode::Num)},
        {u"WEEKDAY(45365)", {}, num(5)},
        {u"WEEKDAY(45365, 2)", {}, num(4)},
        {u"WEEKDAY(45365, 3)", {}, num(3)},
        {u"WEEKDAY(45365, 4)", {}, err(ErrorCode::Num)},
        {u"WEEKDAY(45365, 1.5)", {}, err(ErrorCode::Num)},
        {u"WEEKDAY(1)", {}, num(1)},  // serial 1 is a Sunday
        {u"WEEKDAY(-1)", {}, err(ErrorCode::Num)},
    });
}

// DATEVALUE keeps only the date of the text, so a time alone gives 0; a number instead of text is
// #VALUE!, and the two-digit year 24 reads as 2024. TIMEVALUE keeps only the time: 12:30 PM is
// 12.5 × 3600 = 45000 seconds. An hour of 25 is #VALUE! rather than wrapping as it does in TIME.
TEST(DateFunctions, TextToSerials) {
    expectCases({
        {u"DATEVALUE(\"3/14/2024 10:00\")", {}, num(45365)},
        {u"DATEVALUE(\"14-Mar-24\")", {}, num(45365)},
        {u"DATEVALUE(\"10:00\")", {}, num(0)},
        {u"DATEVALUE(\"noon\")", {}, err(ErrorCode::Value)},
        {u"DATEVALUE(45365)", {}, err(ErrorCode::Value)},
        {u"TIMEVALUE(\"12:30 PM\")", {}, num(45000.0 / 86400)},
        {u"TIMEVALUE(\"2024-03-14T06:00\")", {}, num(0.25)},
        {u"TIMEVALUE(\"25:00\")", {}, err(ErrorCode::Value)},
    });
}

// DAYS drops both fractions and subtracts the second date from the first (45365 − 45300 = 65), so
// a later second date gives a negative count. EDATE drops the start's fraction and truncates the
// month count toward zero (1.9 → 1, −1.9 → −1). It clamps to the end of a short month: 31 January
// + 1 month is 29 February, 45351. EOMONTH(45365, 0) is 31 March, 45365 + 17 = 45382, and a month
// count of 1E+300 still gives a later date.
TEST(DateFunctions, DayAndMonthArithmetic) {
    expectCases({
        {u"DAYS(45365.9, 45300.1)", {}, num(65)},
        {u"DAYS(\"3/1/2024\", \"3/14/2024\")", {}, num(-13)},
        {u"DAYS(1, -1)", {}, err(ErrorCode::Num)},
        {u"EDATE(DATE(2024, 1, 31), 1)", {}, num(45351)},
        {u"EDATE(45365.5, 0)", {}, num(45365)},
        {u"EDATE(45365, 1.9)=DATE(2024, 4, 14)", {}, logi(true)},
        {u"EDATE(45365, -1.9)=DATE(2024, 2, 14)", {}, logi(true)},
        {u"EDATE(DATE(2024, 1, 31), -13)=DATE(2022, 12, 31)", {}, logi(true)},
        {u"EDATE(1, -1)", {}, err(ErrorCode::Num)},
        {u"EOMONTH(45365, 0)", {}, num(45382)},
        {u"EOMONTH(45365, -1)", {}, num(45351)},
        {u"EOMONTH(45365, 12)=DATE(2025, 3, 31)", {}, logi(true)},
        {u"EOMONTH(45365, 1E+300)>45365", {}, logi(true)},
    });
}

TEST(DateFunctions, DatedifCountsWholeUnits) {
    // 31 January (45322) to 1 March 2024 (45352) is 30 days: one whole month but no whole year.
    const std::vector<Entry> jan31 = {fml(u"A1", u"DATE(2024, 1, 31)"),
                                      fml(u"A2", u"DATE(2024, 3, 1)")};
    // 15 May 2020 to 10 March 2024 is 3 years and 9 months, 45 months in all. 15 May + 45 months
    // is 15 February 2024, and 14 days to the end of that February plus 10 more gives the "MD" of
    // 24.
    const std::vector<Entry> span = {fml(u"A1", u"DATE(2020, 5, 15)"),
                                     fml(u"A2", u"DATE(2024, 3, 10)")};
    // Unit letters ignore case, and fractions are dropped before counting. A start after the end
    // is #NUM!, "YD" gives #NUM! here, and an error unit passes through.
    expectCases({
        {u"DATEDIF(A1, A2, \"M\")", jan31, num(1)},
        {u"DATEDIF(A1, A2, \"D\")", jan31, num(30)},
        {u"DATEDIF(A1, A2, \"Y\")", jan31, num(0)},
        // "MD" counts from the start moved by the whole months (31 January + 1 month is
        // 29 February), so it is never negative.
        {u"DATEDIF(A1, A2, \"md\")", jan31, num(1)},
        {u"DATEDIF(DATE(2024, 3, 31), DATE(2024, 4, 30), \"MD\")", {}, num(30)},
        {u"DATEDIF(DATE(2023, 1, 31), DATE(2023, 3, 1), \"MD\")", {}, num(1)},
        {u"DATEDIF(60, 61, \"MD\")", {}, num(1)},
        {u"DATEDIF(A1, A2, \"Y\")", span, num(3)},
        {u"DATEDIF(A1, A2, \"M\")", span, num(45)},
        {u"DATEDIF(A1, A2, \"YM\")", span, num(9)},
        {u"DATEDIF(A1, A2, \"MD\")", span, num(24)},
        {u"DATEDIF(45365.2, 45365.9, \"D\")", {}, num(0)},
        {u"DATEDIF(A2, A1, \"D\")", jan31, err(ErrorCode::Num)},
        {u"DATEDIF(A1, A2, \"YD\")", jan31, err(ErrorCode::Num)},
        {u"DATEDIF(A1, A2, 1/0)", jan31, err(ErrorCode::Div0)},
    });
}

// The clock is fixed here; tests/core/dates_test.cpp checks that it reads the system's.
TEST(DateFunctions, TodayAndNowReadTheClock) {
    // NOW returns the held serial with its fraction, and TODAY drops the fraction; 0.75 of a day
    // is 18:00.
    const FixedNow clock(45365.75);  // 14 March 2024, 18:00
    expectCases({
        {u"NOW()", {}, num(45365.75)},
        {u"TODAY()", {}, num(45365)},
        {u"HOUR(NOW())", {}, num(18)},
    });
}

TEST(DateFunctions, NowIsRecalculatedOnEveryPass) {
    // A1 holds NOW and is evaluated again after an edit to a cell it does not read, so it shows
    // the later clock.
    Workbook wb;
    const FixedNow noon(45365.5);
    EXPECT_EQ(evalIn(wb, u"NOW()", u"A1"), Value::number(45365.5));
    // secondLater is made while noon still exists, and the expected value shows that the newer
    // clock is the one read.
    const FixedNow secondLater(45365.5 + 1.0 / 86400);
    // Row and column are zero-based, as getValue(0, 0) reads A1, so the edit lands in F6.
    wb.setValue(*wb.sheets()[0], 5, 5, Value::number(1));  // an unrelated edit
    EXPECT_EQ(wb.getValue(*wb.sheets()[0], 0, 0), Value::number(45365.5 + 1.0 / 86400));
}

}  // namespace
