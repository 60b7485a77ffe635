/*
 * Implements calendar conversion and the two clocks. ToCivil and FromCivil work purely on the
 * instant they are given, so any zone shift has to be applied beforehand. SystemClock reads the
 * operating system, while ManualClock keeps its own readings and moves them together through
 * Advance, which Sleep also uses.
 */
#include "platform/time/Clock.h"

#include <ctime>
#include <thread>

namespace tessary {
namespace {

using std::chrono::duration_cast;

std::chrono::system_clock::duration ToDuration(double seconds) {
    return duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

CivilTime Clock::ToCivil(WallTime instant) {
    using namespace std::chrono;
    // floor rounds towards the past, which keeps the time of day non-negative before 1970: one
    // millisecond before the epoch is 1969-12-31 23:59:59.999.
    const auto dayPoint = floor<days>(instant);
    const year_month_day ymd{dayPoint};
    const hh_mm_ss<milliseconds> tod{duration_cast<milliseconds>(instant - dayPoint)};
    CivilTime civil;
    civil.year = static_cast<int>(ymd.year());
    civil.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    civil.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    civil.hour = static_cast<int>(tod.hours().count());
    civil.minute = static_cast<int>(tod.minutes().count());
    civil.second = static_cast<int>(tod.seconds().count());
    civil.millisecond = static_cast<int>(tod.subseconds().count());
    civil.dayOfWeek = static_cast<int>(weekday{dayPoint}.c_encoding());
    return civil;
}

Clock::WallTime Clock::FromCivil(const CivilTime& civil) {
    using namespace std::chrono;
    // Month overflow is folded into the year first, then days are added arithmetically.
    int monthIndex = civil.month - 1;
    // Division truncates towards zero, so negative months need the correction below. Month 14
    // becomes February of the next year; month 0 gives index -1, then December of the year before.
    int year = civil.year + monthIndex / 12;
    monthIndex %= 12;
    if (monthIndex < 0) {
        monthIndex += 12;
        --year;
    }
    const sys_days first = year_month_day{std::chrono::year{year},
                                          month{static_cast<unsigned>(monthIndex + 1)}, std::chrono::day{1}};
    // Adding days to the first of the month lets any day number work: 31 April becomes 1 May, and
    // day 0 the last day of the previous month.
    return first + days{civil.day - 1} + hours{civil.hour} + minutes{civil.minute} + seconds{civil.second} +
           milliseconds{civil.millisecond};
}

double SystemClock::RealtimeSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Clock::WallTime SystemClock::UtcNow() const { return std::chrono::system_clock::now(); }

std::chrono::minutes SystemClock::UtcOffset() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return std::chrono::minutes{0};
    // tm_gmtoff is in seconds: 19800 becomes 330 minutes.
    return std::chrono::minutes{local.tm_gmtoff / 60};
}

void SystemClock::Sleep(double seconds) {
    if (seconds > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void ManualClock::Sleep(double seconds) {
    // Counted before the check, so calls with zero or negative time also show up in SleepCalls.
    ++sleepCalls_;
    if (seconds <= 0.0) return;
    slept_ += seconds;
    Advance(seconds);
}

void ManualClock::Advance(double seconds) {
    if (seconds <= 0.0) return;
    realtime_ += seconds;
    utc_ += ToDuration(seconds);
}

}  // namespace tessary
