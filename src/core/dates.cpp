/*
 * Converts between serial day numbers and calendar dates, weekdays and times of day, and reports
 * the current instant as a serial. dateToSerial and serialToDate both count days with
 * daysFromCivil and civilFromDays relative to Epoch1899, shifting every day from 1 March 1900 on
 * by one so that serial 60 stays free for the fictitious leap day. nowSerial reads the shared
 * fixedNow value, which FixedNow sets and puts back, and falls back to the system clock while it
 * holds NaN.
 */
#include "core/dates.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

namespace cellora {

const std::array<std::u16string_view, 12> MonthNames = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
const std::array<std::u16string_view, 7> DayNames = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
const std::array<std::u16string_view, 12> MonthAbbrevs = {
    u"jan", u"feb", u"mar", u"apr", u"may", u"jun", u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};

namespace {

// Division that rounds toward negative infinity rather than toward zero: floorDiv(-1, 12) is 0 - 1
// = -1.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Counts January and February as the end of the previous year, so the leap day falls last in
    // the year: February 2000 is handled as year 1999.
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0, and 1 January (m = 1) gives (153 * 10 + 2) / 5
    // = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant moves the origin so that 1970-01-01 yields 0.
    return era * 146097 + doe - 719468;
}

DateParts civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 belong to the March-based year before, so the calendar year is one more.
    return DateParts{yoe + era * 400 + (m <= 2), m, d};
}

// The day before 1900-01-01, so dateToSerial(1900, 1, 1) yields 1.
const int64_t Epoch1899 = daysFromCivil(1899, 12, 31);

// Serials this far out are far past any date a format can show; clamping keeps the arithmetic
// below from overflowing on absurd input.
constexpr double SerialLimit = 1e12;

}  // namespace

// Expects m in 1..12: the table is indexed by m - 1.
int daysInMonth(int64_t y, int m) noexcept {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2) {
        bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[m - 1];
}

// Folds the month into 0..11 and carries whole years: y = 2023, m = 14 gives m0 = 13, then y =
// 2024 and m0 = 1 (February). The day is added to the 1st, so d = 0 yields the last day of the
// month before.
double dateToSerial(int64_t y, int64_t m, int64_t d) noexcept {
    int64_t m0 = m - 1;
    y += floorDiv(m0, 12);
    m0 -= floorDiv(m0, 12) * 12;
    int64_t i = daysFromCivil(y, m0 + 1, 1) + (d - 1) - Epoch1899;
    // 1 March 1900 lies 60 days after Epoch1899 and becomes serial 61.
    return static_cast<double>(i >= 60 ? i + 1 : i);
}

DateParts serialToDate(double serial) noexcept {
    // NaN and infinities yield the default parts, 31 December 1899.
    if (!std::isfinite(serial)) return DateParts{};
    double f = std::floor(std::fmax(-SerialLimit, std::fmin(SerialLimit, serial)));
    int64_t t = static_cast<int64_t>(f);
    // Serial 60 has no real day and is answered directly; above it, one is taken off to undo the
    // shift made by dateToSerial.
    if (t == 60) return DateParts{1900, 2, 29};
    if (t > 60) --t;
    return civilFromDays(Epoch1899 + t);
}

int weekdayIndex(double serial) noexcept {
    if (!std::isfinite(serial)) return 0;
    double f = std::floor(std::fmax(-SerialLimit, std::fmin(SerialLimit, serial)));
    // Serial 1 and every seventh after it give 0 (Sunday); serial 0 leaves -1, which wraps to 6.
    int64_t r = (static_cast<int64_t>(f) - 1) % 7;
    return static_cast<int>(r < 0 ? r + 7 : r);
}

TimeParts timeParts(double serial) noexcept {
    if (!std::isfinite(serial)) return TimeParts{};
    double f = serial - std::floor(serial);
    int64_t n = static_cast<int64_t>(std::round(f * 86400000.0));
    // A fraction that rounds up to a whole day reads 23:59:59.999 instead of rolling over into the
    // next day.
    if (n > 86399999) n = 86399999;
    if (n < 0) n = 0;
    return TimeParts{static_cast<int>(n / 3600000), static_cast<int>(n % 3600000 / 60000),
                     static_cast<int>(n % 60000 / 1000), static_cast<int>(n % 1000)};
}

namespace {

// NaN: the system clock. Atomic, as any thread may ask the time.
std::atomic<double> fixedNow{std::numeric_limits<double>::quiet_NaN()};

// Milliseconds since 1970 plus the local offset, as days, plus the days between 30 December 1899
// and 1970.
double systemNowSerial() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    // Local wall-clock time is UTC plus the offset east of Greenwich.
    const int64_t localMs = ms + static_cast<int64_t>(local.tm_gmtoff) * 1000;
    // Counted from 30 December, not 31: past serial 60 the fictitious leap day already puts serial
    // n at n days after 30 December 1899.
    const int64_t epochDays = daysFromCivil(1970, 1, 1) - daysFromCivil(1899, 12, 30);
    return static_cast<double>(localMs) / 86400000.0 + static_cast<double>(epochDays);
}

}  // namespace

double nowSerial() {
    const double fixed = fixedNow.load(std::memory_order_relaxed);
    return std::isnan(fixed) ? systemNowSerial() : fixed;
}

double todaySerial() {
    return std::floor(nowSerial());
}

// exchange installs the new instant and keeps the one it replaces in a single step.
FixedNow::FixedNow(double serial) : previous_(fixedNow.exchange(serial)) {}

FixedNow::~FixedNow() {
    // Puts back the instant seen at construction; nested instances come out right only when they
    // end in reverse order of creation.
    fixedNow.store(previous_);
}

}  // namespace cellora
