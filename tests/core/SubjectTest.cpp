/*
 * Checks how TSubject delivers notifications to TObserver instances. Recorder logs each delivery
 * as one number, so a single vector shows both which observers were called and in what order. The
 * first test covers duplicate attaches, detaching unknown or null observers, skipping inactive
 * observers, and the default code. The second test shows that an exception thrown by an observer
 * ends the notification round and reaches the caller.
 */
#include "core/uObserver.h"
#include "core/uSubject.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {
// Test observer that appends to a log owned by the test, so several recorders share one ordered
// record.
struct Recorder : TObserver {
    std::vector<int>* Log;
    int Id;
    // When set, Update logs first and then throws, so the log still shows the failing observer.
    bool Throws = false;
    Recorder(std::vector<int>* log, int id) : Log(log), Id(id) {}
    void Update(TSubject*, int32_t code) override
    {
        // Encodes the observer and the code in one number: observer 2 notified with code 7 logs
        // 2007.
        Log->push_back(Id * 1000 + code);
        if (Throws)
            throw std::runtime_error("boom");
    }
};
} // namespace

// b is attached twice but is called once, in the place of its first attach. Detaching null or a
// never-attached observer changes nothing. c stays silent until it is set active.
TEST(Subject, AttachesOnceSkipsInactiveAndKeepsOrder)
{
    std::vector<int> log;
    TSubject subject;
    Recorder a(&log, 1), b(&log, 2), c(&log, 3);
    subject.Attach(&b);
    subject.Attach(&a);
    subject.Attach(&b);
    subject.Attach(&c);
    subject.Detach(nullptr);
    Recorder stranger(&log, 9);
    subject.Detach(&stranger);
    a.SetActive(true);
    b.SetActive(true);
    subject.Notify(7);
    EXPECT_EQ(log, (std::vector<int>{2007, 1007}));
    c.SetActive(true);
    log.clear();
    // The code defaults to 0, so the log reads 2000, 1000, 3000.
    subject.Notify();
    EXPECT_EQ(log, (std::vector<int>{2000, 1000, 3000}));
}

// a runs, b logs and throws, and c is never reached; the exception leaves Notify unchanged.
TEST(Subject, ExceptionInObserverStopsTheRoundAndReachesTheCaller)
{
    std::vector<int> log;
    TSubject subject;
    Recorder a(&log, 1), b(&log, 2), c(&log, 3);
    for (Recorder* r : {&a, &b, &c}) {
        subject.Attach(r);
        r->SetActive(true);
    }
    b.Throws = true;
    EXPECT_THROW(subject.Notify(5), std::runtime_error);
    EXPECT_EQ(log, (std::vector<int>{1005, 2005}));
}
