// The database viewer's fault history on a made-up database.
#include "ViewerFixture.h"
#include "db/fFaultHistory.h"
#include <QChart>
#include <QScatterSeries>
#include <QXYSeries>

namespace {

// Helpers find chart series by object name, so these tests depend on the history form naming each
// series, for example serFaultTemp or serTemp_0C for status 0C.
class FaultHistoryTest : public ViewerFixture {
protected:
    TFaultHistoryFrm& History() const { return View->FaultHistory(); }

    // Returns the first series with that object name, cast to QXYSeries without a type check, or
    // null when the chart has none of that name.
    QXYSeries* Series(const QChart* chart, const QString& name) const
    {
        for (QAbstractSeries* s : chart->series())
            if (s->objectName() == name)
                return static_cast<QXYSeries*>(s);
        return nullptr;
    }
    // A missing series is recorded as a test failure but yields an empty list, so the test goes on
    // to its other checks.
    QList<QPointF> Points(const QString& name) const
    {
        QXYSeries* s = Series(History().FaultChart(), name);
        EXPECT_NE(s, nullptr) << "no series " << name.toStdString();
        return s ? s->points() : QList<QPointF>{};
    }
    // The status series of the fault chart, by name.
    QStringList StatusSeries() const
    {
        // Only the temperature half of each status pair is listed, through the serTemp_ prefix, in
        // the chart's own series order.
        QStringList names;
        for (QAbstractSeries* s : History().FaultChart()->series())
            if (s->objectName().startsWith("serTemp_"))
                names << s->objectName();
        return names;
    }
    // Reading points lie on the second chart; each x value is a saved date in milliseconds since
    // the epoch, as Ms gives it.
    QList<QPointF> Readings() const { return Series(History().ReadingChart(), "serReadingTemp")->points(); }
    // Turns a saved date text into the millisecond x value the reading chart uses; for example,
    // Ms(Reading1) is the x value of the first reading.
    static qreal Ms(const char* text)
    {
        return qreal(QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss").toMSecsSinceEpoch());
    }
};

TEST_F(FaultHistoryTest, ChartsHoldTheCurrentEncodersSavedFaultsAndReadingsAndFollowTheNavigator)
{
    // 1003's three faults saved once more with a later reading: still three faults.
    Exec(RemotePath(),
         {QString("INSERT INTO FAULTS_ID VALUES('1003','1','10','80','2500','50','2025-03-09 09:00:00')")});
    // The row went in through the test's own connection, so the remote database is selected only
    // after the insert.
    Mod->SelectDatabase(true);
    Mod->LocateEncoder("1001");
    auto* open = Find<QToolButton>("tbtnHistory");
    EXPECT_EQ(open->toolTip(), "Historik");
    // The history opens on the current encoder, 1001, where LocateEncoder put the navigator.
    open->click();
    ASSERT_TRUE(History().isVisible());
    EXPECT_EQ(History().windowTitle(), "Felhistorik - 1001");

    // Temperature and frequency at each fault, in order of operating time.
    EXPECT_EQ(Points("serFaultTemp"), (QList<QPointF>{{90, 35}, {120, 39}, {150, 41}}));
    EXPECT_EQ(Points("serFaultFreq"), (QList<QPointF>{{90, 500}, {120, 1000}, {150, 1500}}));
    // One marker per status, each status its own shape.
    EXPECT_EQ(StatusSeries(), (QStringList{"serTemp_01", "serTemp_04", "serTemp_0C"}));
    // Status 0C occurs only at the fault with operating time 150. Its temperature series and its
    // frequency series therefore each hold that single point.
    EXPECT_EQ(Points("serTemp_0C"), (QList<QPointF>{{150, 41}}));
    EXPECT_EQ(Points("serFreq_0C"), (QList<QPointF>{{150, 1500}}));
    auto shape = [this](const char* name) {
        return static_cast<QScatterSeries*>(Series(History().FaultChart(), name))->markerShape();
    };
    EXPECT_NE(shape("serTemp_01"), shape("serTemp_04"));
    EXPECT_EQ(shape("serTemp_0C"), shape("serFreq_0C"));
    // The status in words as the tooltip.
    const QString tip = History().PointToolTip(Series(History().FaultChart(), "serTemp_0C"), 0);
    // The tooltip is built from the status in hex, one line for each description of that status,
    // then the point's index, operating time, temperature and frequency with their units.
    EXPECT_EQ(tip, "Felstatus 0C\nNollpuls saknas.\nTillståndsfel.\nIndex 3, Drifttid 150 h, 41 °C, 1500 Hz");
    // The readings' temperature over the date saved.
    EXPECT_EQ(Readings(), (QList<QPointF>{{Ms(Reading1), 20}, {Ms(Reading2), 25}}));

    // Next moves the navigator to 1002, which has no saved faults. The open history follows it
    // without being opened again.
    Find<QToolButton>("nbNext")->click();
    EXPECT_EQ(History().windowTitle(), "Felhistorik - 1002");
    EXPECT_TRUE(Points("serFaultTemp").isEmpty());
    EXPECT_TRUE(StatusSeries().isEmpty());
    EXPECT_EQ(Readings(), (QList<QPointF>{{Ms(Reading2), 21}}));

    Find<QToolButton>("nbNext")->click();
    // All three of 1003's faults have status 80 at 50 °C, so one status series holds all three
    // points, at operating times 10, 20 and 30.
    EXPECT_EQ(StatusSeries(), QStringList{"serTemp_80"});
    EXPECT_EQ(Points("serTemp_80"), (QList<QPointF>{{10, 50}, {20, 50}, {30, 50}}));

    // The viewer's closing takes the history with it.
    View->done(0);
    EXPECT_FALSE(History().isVisible());
}

TEST_F(FaultHistoryTest, RowsWithoutNumbersAndTheNoFaultRowAreLeftOut)
{
    // Each fault row breaks a rule: index 0 has status OK and null numbers, index 4 has the
    // operating time x, and index 5 has units after its numbers. Only index 5 is kept, with its
    // units stripped.
    Exec(RemotePath(),
         {"INSERT INTO FAULTS_ID VALUES('1002','0',NULL,'OK',NULL,NULL,'2025-03-05 08:00:00')",
          "INSERT INTO FAULTS_ID VALUES('1002','4','x','ZZ','500','30','2025-03-05 08:00:00')",
          "INSERT INTO FAULTS_ID VALUES('1002','5','77','08','500 Hz','31 °C','2025-03-05 08:00:00')",
          "INSERT INTO EncoderPropertyID VALUES('1002','8','hot','500','512','30','0','2025-03-06 08:00:00')",
          "INSERT INTO EncoderPropertyID VALUES('1002','8','23 °C','500','512','30','0','not a date')"});
    Mod->SelectDatabase(true);
    Mod->LocateEncoder("1002");
    // The points come from the fault table as the module holds it for the located encoder. The
    // status is read as hex, so 08 gives 0x08.
    const std::vector<TFaultHistoryPoint> faults = FaultHistoryPoints(Mod->FaultsIDTable);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].OpTime, 77);
    EXPECT_EQ(faults[0].Temp, 31);
    EXPECT_EQ(faults[0].Freq, 500);
    EXPECT_EQ(faults[0].Status, 0x08);
    // Of 1002's readings, only the fixture's reading at 21 °C is left. One added row has the
    // temperature hot, and the other has a date that cannot be read.
    const std::vector<TReadingPoint> readings = ReadingPoints(Mod->EncoderPropIDTab, *Mod);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].Temp, 21);
}

} // namespace
