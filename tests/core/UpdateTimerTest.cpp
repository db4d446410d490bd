/*
 * Checks TUpdateTimer's fixed table of intervals, how it loads and stores the chosen index through
 * TApplIniFile, and how its repeat switch works with TCommRes. It also checks that ticks never
 * nest and that a failed tick does not block later ones. The fixture wires the timer to settings
 * stored in a fresh temporary folder, to a comm port, and to a CodeRecorder. Through the recorder,
 * each test checks which notification codes the timer sent.
 */
#include "core/uCommRes.h"
#include "core/uUpdateTimer.h"
#include "platform/IniFile.h"
#include "settings/uApplIniFile.h"
#include "support/CodeRecorder.h"
#include "support/PtyPair.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order: Dir before Ini, which needs its path, and Ini before
// Settings, which keeps a pointer to it.
class UpdateTimerTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    // The INI file sits in a new temporary folder, so each test starts with nothing stored.
    TIniFile Ini{Dir.filePath("kiv.ini")};
    TApplIniFile Settings{&Ini};
    TCommRes CommRes;
    TUpdateTimer Timer;
    CodeRecorder Recorder;

    void SetUp() override
    {
        Timer.SetSettings(&Settings);
        Timer.SetCommRes(&CommRes);
        // Recorder collects every code the timer sends to its observers.
        Timer.Attach(&Recorder);
        CommRes.SetComPort("COM1");
    }
};

} // namespace

// The table has 25 entries, matching IntervalCount, and is checked in both directions, including
// the labels, which use a decimal comma.
TEST(UpdateTimerTable, AllPositionsBothWaysAndOutsideTheTable)
{
    const struct {
        uint32_t Ms;
        const char* Label;
    } table[] = {
        {100, "0,1"},
        {200, "0,2"},
        {500, "0,5"},
        {1000, "1,0"},
        {2000, "2,0"},
        {5000, "5,0"},
        {10000, "10"},
        {20000, "20"},
        {50000, "50"},
        {60000, "60 (one minute)"},
        {100000, "100"},
        {120000, "120 (2 minutes)"},
        {180000, "180 (3 minutes)"},
        {200000, "200"},
        {360000, "360 (6 minute)"},
        {500000, "500"},
        {540000, "540 (9 minutes)"},
        {720000, "720 (12 minutes)"},
        {900000, "900"},
        {1000000, "1000"},
        {1800000, "1800"},
        {3600000, "3600 (one hour)"},
        {5400000, "5400 (1,5 hours)"},
        {7200000, "7200 (2 hours)"},
        {10800000, "10800 (3 hours)"},
    };
    static_assert(std::size(table) == TUpdateTimer::IntervalCount);
    for (int i = 0; i < TUpdateTimer::IntervalCount; ++i) {
        SCOPED_TRACE(table[i].Label);
        EXPECT_EQ(TUpdateTimer::IntervalFromIndex(i), table[i].Ms);
        EXPECT_EQ(TUpdateTimer::IndexFromInterval(table[i].Ms), i);
        EXPECT_EQ(TUpdateTimer::IntervalLabel(i), QString::fromLatin1(table[i].Label));
    }
    // Any index outside 0 to 24 falls back to 1000 ms, which is index 3.
    for (int index : {-1, 25, 1000})
        EXPECT_EQ(TUpdateTimer::IntervalFromIndex(index), 1000u) << index;
    // A value that is not exactly in the table, such as 1500 or one past the largest, maps to
    // index 3 and not to the nearest entry.
    for (uint32_t ms : {0u, 1500u, 99u, 10800001u})
        EXPECT_EQ(TUpdateTimer::IndexFromInterval(ms), 3) << ms;
}

TEST_F(UpdateTimerTest, LoadFromSettingsStopsAndTakesTheStoredInterval)
{
    // With no stored index the timer uses 1000 ms, writes index 3 back, and sends 101 and then
    // 100.
    Timer.LoadFromSettings();
    EXPECT_EQ(Timer.GetInterval(), 1000u);
    EXPECT_EQ(Settings.ReadTimerIntervalIndex(-1), 3); // written although it was missing
    EXPECT_EQ(Recorder.Codes, (std::vector<int32_t>{101, 100}));

    for (int index : {8, 10, 20}) {
        Settings.WriteTimerIntervalIndex(index);
        Timer.LoadFromSettings();
        EXPECT_EQ(Timer.GetInterval(), TUpdateTimer::IntervalFromIndex(index));
        EXPECT_EQ(Settings.ReadTimerIntervalIndex(-1), index);
    }
    // Index 31 is past the table, so loading falls back to index 3 and also overwrites the stored
    // value.
    Settings.WriteTimerIntervalIndex(31);
    Timer.LoadFromSettings();
    EXPECT_EQ(Timer.GetInterval(), 1000u);
    EXPECT_EQ(Settings.ReadTimerIntervalIndex(-1), 3);
}

TEST_F(UpdateTimerTest, SetRepeatWithUnopenablePortKeepsTheTimerOffAndSilent)
{
    // The path lies inside the empty temporary folder, so opening it fails.
    CommRes.SetPortDevice(0, Dir.filePath("no-such-device"));
    // The open failure propagates before the timer starts or notifies anyone.
    EXPECT_THROW(Timer.SetRepeat(true), ECommResError);
    EXPECT_FALSE(Timer.IsRepeating());
    EXPECT_TRUE(Recorder.Codes.empty());

    Timer.SetRepeat(false); // already stopped: still tells
    EXPECT_EQ(Recorder.Codes, (std::vector<int32_t>{101}));
}

// PtyPair provides a real terminal device, so the port actually opens.
TEST_F(UpdateTimerTest, SetRepeatOpensThePortAndTicksNeverNest)
{
    PtyPair pty;
    CommRes.SetPortDevice(0, pty.SlavePath());
    // Index 0 is 100 ms, so several ticks fall due during each 250 ms busy spell.
    Timer.SetInterval(TUpdateTimer::IntervalFromIndex(0));

    int ticks = 0, depth = 0, deepest = 0;
    // depth counts how many tick handlers are running at once; deepest records the peak.
    Timer.OnTick = [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        // An update cycle lets events run for longer than the interval, so further ticks fall
        // due meanwhile.
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 250)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        --depth;
    };
    Timer.SetRepeat(true);
    EXPECT_TRUE(CommRes.IsOpen());
    EXPECT_TRUE(Timer.IsRepeating());
    EXPECT_EQ(Recorder.Codes.back(), 101);

    QElapsedTimer wait;
    wait.start();
    // Waits for two ticks, with a 5 s cap so a timer that never fires cannot hang the test.
    while (ticks < 2 && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Timer.SetRepeat(false);
    EXPECT_GE(ticks, 2);
    // A peak of 1 shows that ticks arriving while a handler processes events are not run inside
    // it.
    EXPECT_EQ(deepest, 1);
    EXPECT_FALSE(Timer.IsRepeating());
}

TEST_F(UpdateTimerTest, TickAfterAFailedTickRunsAgain)
{
    int calls = 0;
    Timer.OnTick = [&] {
        ++calls;
        // The nested call leaves calls unchanged, which shows it returned without running OnTick.
        Timer.Tick(); // a tick delivered while this one runs is ignored
        if (calls == 1)
            throw Exception("cycle failed");
    };
    // The first tick throws; the second call still runs, so a failure does not leave the tick
    // marked as running.
    EXPECT_THROW(Timer.Tick(), Exception);
    Timer.Tick();
    EXPECT_EQ(calls, 2);

    // With no handler, Tick runs nothing of its own, so the count stays at 2.
    Timer.OnTick = nullptr;
    Timer.Tick(); // only lets events run
    EXPECT_EQ(calls, 2);
}
