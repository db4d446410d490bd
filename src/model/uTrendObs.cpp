/*
 * Turns the live values of a watched encoder model into trend samples kept in a bounded ring.
 * Notifications from the watched subjects that arrive together are merged: the first one records
 * the time and schedules one zero-delay flush, and the flush reads all live values into a single
 * sample. Changes to the temperature extremes and to the serial number bypass sampling. A
 * serial-number change empties the trend.
 */
#include "model/uTrendObs.h"
#include "model/uEncoderModel.h"
#include <QTimer>

TTrendObs::TTrendObs(TClock clock, size_t capacity, int64_t spanMs) : Clock(std::move(clock)), Samples(capacity, spanMs)
{}

void TTrendObs::Watch(TEncoderModel* model)
{
    // Detaches from any earlier model first, so one observer never stays attached to two models.
    // The model must not be null.
    Unwatch();
    Model = model;
    for (TSubject* subject : std::initializer_list<TSubject*>{&Model->LiveOpTime, &Model->LiveFreq, &Model->LiveTemp,
                                                              &Model->FaultCountItem, &Model->MaxTemp, &Model->MinTemp,
                                                              &Model->SerialNumberItem})
        subject->Attach(this);
    SetActive(true);
}

void TTrendObs::Unwatch()
{
    SetActive(false);
    if (!Model)
        return;
    for (TSubject* subject : std::initializer_list<TSubject*>{&Model->LiveOpTime, &Model->LiveFreq, &Model->LiveTemp,
                                                              &Model->FaultCountItem, &Model->MaxTemp, &Model->MinTemp,
                                                              &Model->SerialNumberItem})
        subject->Detach(this);
    Model = nullptr;
    Pending = false;
}

void TTrendObs::Update(TSubject* subject, int32_t /*code*/)
{
    if (!Model)
        return;
    if (subject == &Model->MaxTemp || subject == &Model->MinTemp) {
        Notify(ExtremesChanged);
        return;
    }
    if (subject == &Model->SerialNumberItem) {
        // Another encoder: its values and faults must not continue the last one's lines.
        Samples.Clear();
        HaveLast = false;
        Pending = false;
        Notify(Cleared);
        return;
    }
    // A flush is already scheduled for this burst. The sample keeps the time of its first
    // notification.
    if (Pending)
        return;
    Pending = true;
    PendingTimeMs = (Clock ? Clock() : QDateTime::currentDateTime()).toMSecsSinceEpoch();
    // Qt drops the call if Context is destroyed first.
    QTimer::singleShot(0, &Context, [this] { Flush(); });
}

void TTrendObs::Flush()
{
    // Unwatch or a serial-number change may have cleared Pending after the timer was started.
    if (!Pending || !Model)
        return;
    Pending = false;
    TTrendSample sample;
    sample.TimeMs = PendingTimeMs;
    sample.OpTime = Model->LiveOpTime.Value();
    sample.Freq = Model->LiveFreq.Value();
    sample.Temp = Model->LiveTemp.Value();
    sample.FaultCount = Model->LiveFaultCount();
    // A reading whose values match the last sample adds nothing, even though its time differs.
    if (HaveLast && sample.SameValues(Last))
        return;
    // The first sample after a clear never counts as growth.
    sample.FaultCountGrew = HaveLast && sample.FaultCount > Last.FaultCount;
    Samples.Add(sample);
    Last = sample;
    HaveLast = true;
    Notify(SampleAdded);
}

int32_t TTrendObs::MaxTemp() const
{
    // Both extremes read 0 while nothing is watched.
    return Model ? Model->MaxTemp.Value() : 0;
}

int32_t TTrendObs::MinTemp() const
{
    return Model ? Model->MinTemp.Value() : 0;
}
