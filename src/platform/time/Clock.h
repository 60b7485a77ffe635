#pragma once
// Sources of time: a monotonic real-time clock for frame pacing and real-time waits, and the wall
// clock (UTC plus the local zone offset). Everything that reads time goes through a Clock so a test
// can substitute a ManualClock and drive time by hand.
#include <chrono>
#include <cstdint>

namespace tessary {

// Calendar fields of a wall-clock instant (proleptic Gregorian, no zone information).
struct CivilTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 4;  // 0 = Sunday; 1970-01-01 was a Thursday

    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

class Clock {
public:
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;

    // Seconds on a monotonic clock with an arbitrary origin.
    virtual double RealtimeSeconds() const = 0;
    // Current wall-clock instant in UTC.
    virtual WallTime UtcNow() const = 0;
    // Offset of the local zone from UTC at the current instant (east positive).
    virtual std::chrono::minutes UtcOffset() const = 0;
    // Blocks for `seconds` (a ManualClock advances itself instead). Non-positive values return at once.
    virtual void Sleep(double seconds) = 0;

    // Local wall time: the UTC instant shifted by the zone offset. Only meaningful through ToCivil.
    WallTime LocalNow() const { return UtcNow() + UtcOffset(); }
    CivilTime UtcCivilNow() const { return ToCivil(UtcNow()); }
    CivilTime LocalCivilNow() const { return ToCivil(LocalNow()); }

    // Splits an instant into calendar fields (no zone conversion is applied).
    static CivilTime ToCivil(WallTime instant);
    // Inverse of ToCivil (dayOfWeek is ignored). Fields out of range are normalised arithmetically.
    static WallTime FromCivil(const CivilTime& civil);
};

// The process's real clocks: steady_clock, system_clock and the C library's local zone.
class SystemClock final : public Clock {
public:
    double RealtimeSeconds() const override;
    WallTime UtcNow() const override;
    std::chrono::minutes UtcOffset() const override;
    void Sleep(double seconds) override;
};

// A clock that only moves when told to. Sleep advances both the real time and the wall clock, so a
// paced frame loop runs instantly and deterministically in tests.
class ManualClock final : public Clock {
public:
    ManualClock() = default;
    explicit ManualClock(double realtimeSeconds) : realtime_(realtimeSeconds) {}

    double RealtimeSeconds() const override { return realtime_; }
    WallTime UtcNow() const override { return utc_; }
    std::chrono::minutes UtcOffset() const override { return offset_; }
    void Sleep(double seconds) override;

    // Moves real time and the wall clock forward (negative values are ignored: time never runs back).
    void Advance(double seconds);
    void SetRealtime(double seconds) { realtime_ = seconds; }
    void SetUtcNow(WallTime instant) { utc_ = instant; }
    void SetUtcOffset(std::chrono::minutes offset) { offset_ = offset; }
    // Total seconds passed to Sleep so far.
    double SleptSeconds() const { return slept_; }
    int SleepCalls() const { return sleepCalls_; }

private:
    double realtime_ = 0.0;
    WallTime utc_{};
    std::chrono::minutes offset_{0};
    double slept_ = 0.0;
    int sleepCalls_ = 0;
};

}  // namespace tessary
