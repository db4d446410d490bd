// The live trend window on the real link to a simulated encoder in live mode.
#include "EncoderSim.h"
#include "support/UiTestHelpers.h"
#include "core/uBiDirDiagProtocol.h"
#include "core/uCommRes.h"
#include "model/uEncoderModel.h"
#include "model/uTrendObs.h"
#include "settings/uLangIniFile.h"
#include "support/FakeDialogs.h"
#include "support/TestFiles.h"
#include "ui/fTrend.h"
#include <QChart>
#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QXYSeries>
#include <gtest/gtest.h>

namespace {

// A simulator memory image shipped with the sources, loaded anew before every test.
const std::string HealthyImage = std::string(KIV_SOURCE_DIR) + "/tools/encoder-sim/images/healthy.txt";

class TrendWindowTest : public ::testing::Test {
protected:
    QTemporaryDir Folder;
    TEncoderSim Sim;
    TCommRes Comm;
    TBiDirDiagProtocol Protocol;
    FakeDialogs Dialogs;
    TEncoderModel Model{Dialogs};
    TTrendObs Trend;
    // Kept in a unique_ptr so TearDown can destroy the window before the trend stops watching the
    // model.
    std::unique_ptr<TTrendFrm> Window;
    // The fault count seen in the last cycle. The block is read again only when the count grows
    // past it.
    int32_t LastCount = 0;

    void SetUp() override
    {
        Sim.LoadImage(HealthyImage);
        // A fixed seed makes the simulator's random drift the same on every run.
        Sim.SetRandomSeed(7);
        // The simulator's pty slave path is given to port device 0, and COM1 then opens that
        // device.
        Comm.SetPortDevice(0, QString::fromStdString(Sim.Start()));
        Comm.SetComPort(QStringLiteral("COM1"));
        Comm.Open();
        Protocol.CommRes = &Comm;
        Model.Wire(&Protocol);
        Model.ConfigureIdentityItems();
        // The trend watches the model before the window is built from it and before any value is
        // read, so the first reads already produce samples.
        Trend.Watch(&Model);
        Window = std::make_unique<TTrendFrm>(Trend, Dialogs);
        // The language file is in an empty temporary folder. The Swedish texts the tests expect
        // therefore come from the default language and not from any stored translation.
        TLangIniFile lang(Folder.path(), TLangIniFile::DefaultLanguage());
        Window->UpdateLanguage(&lang);
        Model.ReadIdentity();
        Model.ReadDiagnostics();
    }

    void TearDown() override
    {
        // Teardown runs in reverse of SetUp: the window goes first, then the watch, then the port,
        // and only then the simulator under it.
        Window.reset();
        Trend.Unwatch();
        Comm.Close();
        Sim.Stop();
    }

    // Update cycles as the controller runs them: the live values, the block again when the count
    // grew, then pending events. The simulator drifts on its own between them.
    void Cycles(int count)
    {
        for (int i = 0; i < count; ++i) {
            // 12 ms is longer than the 10 ms live interval the tests set, so the simulator has
            // stepped at least once between reads.
            QThread::msleep(12);
            const int32_t faults = Model.ReadLiveValues();
            if (faults > LastCount) {
                LastCount = faults;
                Model.ReadDiagnostics();
            }
            // Pending events are handled after each read, which lets the window redraw its series
            // from the new samples.
            QCoreApplication::processEvents();
        }
    }

    QList<QPointF> Points(const char* series) const
    {
        for (QAbstractSeries* s : Window->Chart()->series())
            if (s->objectName() == QLatin1String(series))
                return static_cast<QXYSeries*>(s)->points();
        // A missing series fails the test at once, while Name below returns an empty string
        // instead.
        ADD_FAILURE() << "no series " << series;
        return {};
    }
    QString Name(const char* series) const
    {
        for (QAbstractSeries* s : Window->Chart()->series())
            if (s->objectName() == QLatin1String(series))
                return s->name();
        return QString();
    }

    // The ring's samples as the series should hold them.
    QList<QPointF> Expected(int32_t TTrendSample::*value, bool faultsOnly = false) const
    {
        QList<QPointF> points;
        for (const TTrendSample& s : Trend.Ring().Samples())
            if (!faultsOnly || s.FaultCountGrew)
                points.append({qreal(s.TimeMs), qreal(s.*value)});
        return points;
    }
};

TEST_F(TrendWindowTest, SeriesHoldTheLiveSamplesTheExtremesAndTheFaultMoments)
{
    // With FaultEvery at 1000000 a random fault is very unlikely in a dozen steps, so the faults
    // are the ones StoreFault puts in.
    Sim.SetLive(true, std::chrono::milliseconds(10), 1000000);
    Window->ShowTrend();
    Cycles(6);
    Sim.StoreFault(0x08);
    Cycles(6);

    const std::vector<TTrendSample> samples = Trend.Ring().Samples();
    ASSERT_GE(samples.size(), 3u);
    EXPECT_EQ(samples.back().Temp, Model.LiveTemp.Value());
    EXPECT_EQ(samples.back().Freq, Model.LiveFreq.Value());
    EXPECT_EQ(samples.back().FaultCount, 15);

    EXPECT_EQ(Points("serTemp"), Expected(&TTrendSample::Temp));
    EXPECT_EQ(Points("serFreq"), Expected(&TTrendSample::Freq));
    const QList<QPointF> faults = Points("serFaults");
    // The fault points sit at the temperature of the samples where the count grew.
    ASSERT_EQ(faults.size(), 1) << "the one fault stored while the trend ran";
    EXPECT_EQ(faults, Expected(&TTrendSample::Temp, true));
    for (const QPointF& p : Points("serMaxTemp"))
        EXPECT_EQ(p.y(), Model.MaxTemp.Value());
    for (const QPointF& p : Points("serMinTemp"))
        EXPECT_EQ(p.y(), Model.MinTemp.Value());
    // The maximum line is a horizontal line drawn from two points at the model's maximum
    // temperature.
    EXPECT_EQ(Points("serMaxTemp").size(), 2);

    EXPECT_EQ(Window->windowTitle(), "Trend");
    EXPECT_EQ(Name("serTemp"), "Temperatur");
    EXPECT_EQ(Name("serMaxTemp"), "Högsta temperatur");
    EXPECT_EQ(Name("serFaults"), "Nytt fel");
}

TEST_F(TrendWindowTest, PausedOrHiddenItKeepsItsPictureAndCatchesUpAfterwards)
{
    Sim.SetLive(true, std::chrono::milliseconds(10), 1000000);
    Window->ShowTrend();
    Cycles(3);
    auto* pause = Component<QPushButton>(Window.get(), "btnPause");
    EXPECT_EQ(pause->text(), "Paus");
    pause->click();
    EXPECT_TRUE(Window->IsPaused());
    EXPECT_EQ(pause->text(), "Fortsätt");
    // The picture kept while paused. The ring still grows while the series stay as they are.
    const QList<QPointF> frozen = Points("serTemp");
    const size_t before = Trend.Ring().Size();
    Sim.StoreFault(0x04);
    Cycles(4);
    EXPECT_GT(Trend.Ring().Size(), before) << "samples are still taken";
    EXPECT_EQ(Points("serTemp"), frozen);
    pause->click();
    // Unpausing catches up at once with every sample taken during the pause, and no further cycle
    // is needed.
    EXPECT_EQ(Points("serTemp"), Expected(&TTrendSample::Temp));

    Window->close();
    Sim.StoreFault(0x04);
    Cycles(4);
    // While the window is hidden its series fall behind the ring. Showing it again refills them,
    // including the second stored fault.
    EXPECT_LT(Points("serTemp").size(), qsizetype(Trend.Ring().Size()));
    Window->ShowTrend();
    EXPECT_EQ(Points("serTemp"), Expected(&TTrendSample::Temp));
    EXPECT_EQ(Points("serFaults").size(), 2);
}

TEST_F(TrendWindowTest, ExportsTheSamplesAndThePictureItShows)
{
    Window->ShowTrend();
    // Live mode is off in this test, so each LiveStep moves the simulator exactly one step before
    // the next cycle reads it.
    Sim.LiveStep();
    Cycles(1);
    Sim.LiveStep();
    Cycles(1);
    QStringList asked;
    QString answer;
    // The file dialog is replaced. It records each caption and returns answer, and an empty answer
    // counts as cancelled.
    Window->AskFileName = [&](QWidget*, const QString& caption, const QString&, const QString&) {
        asked << caption;
        return answer;
    };

    answer = Folder.filePath("trend.csv");
    Component<QPushButton>(Window.get(), "btnExportCsv")->click();
    // Lines end in CRLF and are read as Latin-1. There is one header line and one line per sample
    // of the ring.
    const QStringList lines = QString::fromLatin1(ReadAll(answer)).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(lines, TrendCsv::Lines(Window->Shown()));
    EXPECT_EQ(lines.size(), qsizetype(Trend.Ring().Size()) + 1);

    answer = Folder.filePath("trend.png");
    Component<QPushButton>(Window.get(), "btnExportPng")->click();
    const QImage picture(answer);
    EXPECT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 300);
    EXPECT_EQ(asked, (QStringList{"Spara mätvärden", "Spara bild"}));
    EXPECT_TRUE(Dialogs.Messages.empty());

    // Cancelled: nothing written, nothing said. Unwritable: said, as the file system puts it.
    answer.clear();
    Window->ExportCsv();
    EXPECT_TRUE(Dialogs.Messages.empty());
    answer = Folder.filePath("no/such/folder/trend.csv");
    Window->ExportCsv();
    Window->ExportPng();
    ASSERT_EQ(Dialogs.Messages.size(), 2u);
    // The error names the full path followed by the file system's own wording, and it is shown as
    // an error message.
    EXPECT_EQ(Dialogs.Messages[0].Text, "Cannot write file " + answer + ": No such file or directory");
    EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Error);
}

} // namespace
