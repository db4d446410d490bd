/*
 * Checks how the stored faults are decoded newest first from the raw diagnostic block, and how the
 * three consistency checks on that block lead to a single error message. WithFaults builds a
 * consistent image for any number of faults, and SetFaultHours edits the hours of one fault in it.
 * The fixture reads images over the simulated link in the controller's order, with the fault count
 * and operating time decoded before the faults that depend on them. Further tests cover the text
 * of each field, the status descriptions in the current language, and the two semi-string joiners.
 */
#include "DiagBlock.h"
#include "support/FakeDialogs.h"
#include "ModelFixture.h"
#include "model/uRawDiag.h"
#include "model/uStoredFaults.h"
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

namespace {

// A consistent block with n faults: fault i (0-based) sits in slot i mod 13 with 1000 + i hours,
// status i mod 256, 1500 Hz and -10 degrees; the encoder has run 5000 hours.
DiagBlockImage WithFaults(int n)
{
    DiagBlockImage block;
    // For n of 0 the untouched default image is returned, and the ring test expects its
    // newest-offset byte to be 0xFF.
    if (n == 0)
        return block;
    // Bytes 1 and 7 get 0x00, the stored marks that the two status checks vary. Byte 2 is the
    // newest fault's slot offset, (n - 1) mod 13 times 6, and bytes 3 and 4 hold n most
    // significant first. For n = 14 that offset is (13 mod 13) * 6 = 0; for n = 13 it is 12 * 6 =
    // 72.
    block.Set(1, {0x00}).Set(2, {uint8_t((n - 1) % 13 * 6)}).Set(3, {uint8_t(n >> 8), uint8_t(n)}).Set(7, {0x00});
    // The operating time as three bytes: 0x001388 = 5000 hours.
    block.Set(96, {0x00, 0x13, 0x88});
    // Only the last 13 faults are written. For n = 14, fault 13 goes to slot 0, where fault 0
    // would have been.
    for (int i = std::max(0, n - 13); i < n; ++i) {
        const int hours = 1000 + i;
        // Six bytes per slot from byte 16: three hour bytes most significant first, the status,
        // then the two bytes that the header gives as 1500 Hz and -10 degrees.
        block.Set(16 + 6 * (i % 13),
                  {uint8_t(hours >> 16), uint8_t(hours >> 8), uint8_t(hours), uint8_t(i), 0x03, 0xF6});
    }
    return block;
}

DiagBlockImage& SetFaultHours(DiagBlockImage& block, int i, int hours)
{
    // Overwrites only the three hour bytes in the slot of fault i, and returns the image so that
    // calls can chain.
    return block.Set(16 + 6 * (i % 13), {uint8_t(hours >> 16), uint8_t(hours >> 8), uint8_t(hours)});
}

class StoredFaultsTest : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        Raw.SetProtocol(&Protocol);
        for (TStaticDiag* value : {(TStaticDiag*)&NumOfFaults, (TStaticDiag*)&OpTime, (TStaticDiag*)&Faults})
            value->SetRawDiag(&Raw);
        Faults.SetNumOfFaults(&NumOfFaults);
        Faults.SetOperatingTime(&OpTime);
        Faults.Attach(&Observer);
    }
    // The controller's static read, as far as the stored faults need it.
    void Read(const DiagBlockImage& block)
    {
        Sim.SetEepromBytes(0, block.Bytes);
        Raw.Execute();
        NumOfFaults.Execute();
        OpTime.Execute();
        // Messages and notifications are cleared just before Faults.Execute, so the checks see
        // only what the fault decoding produced.
        Dialogs.Messages.clear();
        Observer.Clear();
        Faults.Execute();
    }
    bool MessageShown() const { return !Dialogs.Messages.empty(); }

    FakeDialogs Dialogs;
    TRawDiag Raw;
    TNumOfFaults NumOfFaults;
    TOperatingTime OpTime;
    TStoredFaults Faults{Dialogs};
    CodeRecorder Observer;
};

} // namespace

TEST_F(StoredFaultsTest, RingIsDecodedNewestFirst)
{
    const struct {
        const char* Name;
        int N;
        uint8_t NewestOffset;
    } cases[] = {
        {"none", 0, 0xFF}, {"one", 1, 0}, {"ring full", 13, 72}, {"ring wrapped", 14, 0}, {"highest count", 65534, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const DiagBlockImage block = WithFaults(c.N);
        // Guards the builder: the offset written must be the one the case names.
        ASSERT_EQ(block.Bytes[2], c.NewestOffset);
        Read(block);

        // At most 13 faults are kept, however high the count.
        ASSERT_EQ(Faults.Count(), std::min(c.N, 13));
        for (int p = 0; p < Faults.Count(); ++p) {
            const TStoredFault* f = Faults.Fault(p);
            // Position 0 is the newest, whose index equals the count. For N = 14, positions 0 to
            // 12 hold indices 14 down to 2.
            EXPECT_EQ(f->Index, c.N - p);
            // For N = 14 and p = 0 this is 1000 + 13 = 1013, the hours of fault 13 in slot 0.
            EXPECT_EQ(f->OpTime.Value(), 1000 + c.N - 1 - p); // from slot (index - 1) mod 13
        }
        // A position equal to the count lies past the list and gives null.
        EXPECT_EQ(Faults.Fault(Faults.Count()), nullptr);
        // Each decoding notifies once, whether or not the list is empty.
        EXPECT_EQ(Observer.Count(), 1);
        EXPECT_FALSE(MessageShown());
    }
}

TEST_F(StoredFaultsTest, FaultFieldsAsText)
{
    Read(WithFaults(11));
    const TStoredFault* newest = Faults.Fault(0);
    EXPECT_EQ(newest->IndexAsText(), "11");
    // The newest of 11 is fault 10 by the numbering in WithFaults, so it has 1010 hours and status
    // 10, shown as the two hex digits 0A.
    EXPECT_EQ(newest->OpTimeAsText(), "1010");
    EXPECT_EQ(newest->StatusAsText(), "0A");
    EXPECT_EQ(newest->FreqAsText(), "1500");
    EXPECT_EQ(newest->TempAsText(), "-10");
    // The list itself has no text.
    EXPECT_EQ(Faults.GetAsText(), "");

    // With 11 faults, MakeFault refuses position 11 and position -1 and accepts 0.
    EXPECT_EQ(Faults.MakeFault(11), nullptr);
    EXPECT_EQ(Faults.MakeFault(-1), nullptr);
    EXPECT_NE(Faults.MakeFault(0), nullptr);
}

TEST_F(StoredFaultsTest, FaultIndexCheck)
{
    const struct {
        const char* Name;
        int N;
        uint8_t Status;
        uint8_t Newest;
        bool Valid;
    } cases[] = {
        {"none, all erased", 0, 0xFF, 0xFF, true},
        {"none, yet a newest offset", 0, 0xFF, 0x00, false},
        {"none, yet marked stored", 0, 0x00, 0x00, false},
        {"one in the first slot", 1, 0x00, 0, true},
        {"offset between two slots", 1, 0x00, 3, false},
        {"one, yet marked erased", 1, 0xFF, 0xFF, false},
        {"ring full, newest in the last slot", 13, 0x00, 72, true},
        {"ring full, newest in the wrong slot", 13, 0x00, 0, false},
        {"ring wrapped, newest in the first slot", 14, 0x00, 0, true},
        {"offset past the ring", 14, 0x00, 78, false},
        {"two, newest in the second slot", 2, 0x00, 6, true},
        {"status neither erased nor stored", 1, 0x55, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        DiagBlockImage block = WithFaults(c.N);
        // Overrides the stored mark at byte 7 and the newest offset at byte 2 on a block that is
        // otherwise consistent.
        Read(block.Set(7, {c.Status}).Set(2, {c.Newest}));
        // Valid only when the mark and the offset agree with the count. With no faults that means
        // an erased mark and an 0xFF offset; otherwise it means a stored mark and slot (count - 1)
        // mod 13 times 6. An offset of 3 lies between slots, and 78 lies past the last slot at 72.
        EXPECT_EQ(Faults.FaultIndexValid(), c.Valid);
        // A message is shown exactly when the check fails.
        EXPECT_EQ(MessageShown(), !c.Valid);
    }
}

TEST_F(StoredFaultsTest, OperatingTimesMustNotRiseTowardsTheNewest)
{
    // Hours of faults 0, 1, 2: newest first 500, 500, 400.
    DiagBlockImage block = WithFaults(3);
    SetFaultHours(block, 0, 400);
    SetFaultHours(block, 1, 500);
    SetFaultHours(block, 2, 500);
    Read(block);
    // From newest to oldest the hours may stay equal or fall. In the second image the newest has
    // 400 and the older 500, which fails.
    EXPECT_TRUE(Faults.OpTimesFalling());
    EXPECT_FALSE(MessageShown());

    // Newest first 400, 500.
    DiagBlockImage rising = WithFaults(2);
    SetFaultHours(rising, 0, 500);
    SetFaultHours(rising, 1, 400);
    Read(rising);
    EXPECT_FALSE(Faults.OpTimesFalling());
    EXPECT_TRUE(MessageShown());
}

TEST_F(StoredFaultsTest, OperatingTimeStatusCheck)
{
    const struct {
        const char* Name;
        uint8_t Status;
        std::vector<uint8_t> Hours;
        bool Valid;
    } cases[] = {
        {"stored with hours", 0x00, {0x00, 0x00, 0x78}, true},
        {"stored, hours erased", 0x00, {0xFF, 0xFF, 0xFF}, false},
        {"stored, no hours", 0x00, {0x00, 0x00, 0x00}, false},
        {"erased, hours erased", 0xFF, {0xFF, 0xFF, 0xFF}, true},
        {"erased, no hours", 0xFF, {0x00, 0x00, 0x00}, true},
        {"erased, yet hours", 0xFF, {0x00, 0x00, 0x78}, false},
        {"status neither erased nor stored", 0x55, {0x00, 0x00, 0x78}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        DiagBlockImage block = WithFaults(1);
        // Byte 1 is the mark that these cases vary, and bytes 96 to 98 hold the encoder's
        // operating time.
        Read(block.Set(1, {c.Status}).Set(96, c.Hours));
        // A stored mark needs hours that are neither erased (FF FF FF) nor zero. An erased mark
        // accepts only erased or zero hours, and any other mark fails.
        EXPECT_EQ(Faults.OpTimeStatusValid(), c.Valid);
        EXPECT_EQ(MessageShown(), !c.Valid);
    }
}

TEST_F(StoredFaultsTest, ErasedBlockPassesEveryCheck)
{
    // The default image, with no faults, passes all three checks and shows nothing.
    Read(DiagBlockImage());
    EXPECT_EQ(Faults.Count(), 0);
    EXPECT_TRUE(Faults.OpTimesFalling());
    EXPECT_TRUE(Faults.FaultIndexValid());
    EXPECT_TRUE(Faults.OpTimeStatusValid());
    EXPECT_FALSE(MessageShown());
}

TEST_F(StoredFaultsTest, InconsistencyIsOneErrorMessageAfterTheListWasShown)
{
    QTemporaryDir dir;
    TLangIniFile lang(dir.path() + '/', QStringLiteral("DefLang"));
    // An empty language file in a temporary folder, so the message uses the Swedish default text.
    Faults.UpdateLanguage(&lang);

    // The list reaches the observer before the box, and stays as decoded after it.
    size_t messagesAtNotify = 99;
    // An observer that runs a callback on each update, used to sample the message count at the
    // moment the list is announced.
    struct : TObserver {
        std::function<void()> OnUpdate;
        void Update(TSubject*, int32_t) override { OnUpdate(); }
    } watcher;
    watcher.OnUpdate = [&] { messagesAtNotify = Dialogs.Messages.size(); };
    watcher.SetActive(true);
    Faults.Attach(&watcher);

    // Every check fails at once: rising times, wrong offset, erased operating time.
    DiagBlockImage block = WithFaults(2);
    SetFaultHours(block, 1, 1);
    // An offset of 0x30 = 48 fits no count of 2, which needs 6. Bytes 96 to 98 are erased under a
    // stored mark. The newest fault, now at 1 hour, has fewer hours than the older one at 1000.
    Read(block.Set(2, {0x30}).Set(96, {0xFF, 0xFF, 0xFF}));

    // No message had been shown yet when the observer was notified.
    EXPECT_EQ(messagesAtNotify, 0u);
    // Three failures still give only one error box, with an OK button.
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, QString::fromUtf8("EEPromdata är inte giltig."));
    EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Error);
    EXPECT_EQ(Dialogs.Messages[0].Buttons, TMsgDlgButtons(mbOK));
    // The decoded faults are kept even though the block failed the checks.
    EXPECT_EQ(Faults.Count(), 2);
}

TEST(StoredFaultTexts, StatusDescriptionsInTheCurrentLanguage)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    FakeDialogs dialogs;
    TStoredFaults faults(dialogs);
    // The fault reads its texts through faults.Texts(), so a later language pass on faults changes
    // what it shows.
    TStoredFault fault(&faults.Texts());
    fault.Status = 0x30;
    EXPECT_EQ(fault.StatusDescription(), ""); // nothing read yet

    TLangIniFile lang(folder, QStringLiteral("DefLang"));
    // The default texts come from the empty language file.
    faults.UpdateLanguage(&lang);
    const QString s30 = QString::fromUtf8("Avbrott i ledenhet.");
    const QString s01 = QString::fromUtf8("Används ej.");
    // Bits are described highest first, one line each. 0x30 has a text of its own that covers bits
    // 5 and 4 together. In the every-bit case the line for 0x02 shows the same text as 0x01.
    const struct {
        const char* Name;
        uint8_t Status;
        QStringList Lines;
    } cases[] = {
        {"no bit", 0x00, {}},
        {"interruption", 0x30, {s30}},
        {"interruption and bit 0", 0x31, {s30, s01}},
        {"bit 5 alone", 0x20, {QString::fromUtf8("Delningen är större än programmerad delning.")}},
        {"bits 7 and 4",
         0x90,
         {QString::fromUtf8("Extern nollpulssignal är ej lika med intern nollpulsignal."),
          QString::fromUtf8("Delningen är mindre än programmerad delning.")}},
        {"every bit",
         0xFF,
         {QString::fromUtf8("Extern nollpulssignal är ej lika med intern nollpulsignal."),
          QString::fromUtf8("Externa inkrementala signaler är ej lika med interna inkrementala signaler."), s30,
          QString::fromUtf8("Nollpuls saknas."), QString::fromUtf8("Tillståndsfel."), s01, s01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fault.Status = c.Status;
        EXPECT_EQ(fault.StatusDescription(), c.Lines.join('\n'));
    }

    // All eighteen keys land in the language file, in reading order.
    EXPECT_EQ(
        TIniFile(lang.FileName()).ReadSection("TStoredFault"),
        QStringList({"sFaultStatus_01", "sFaultStatus_02", "sFaultStatus_04", "sFaultStatus_08", "sFaultStatus_10",
                     "sFaultStatus_20", "sFaultStatus_30", "sFaultStatus_40", "sFaultStatus_80", "sFaultStatus_UnDef",
                     "sStoredOpTimeIsNotFalling", "sIndexAndNumOfFaultsMismatch", "sIndexOutOfRange",
                     "sNumOfFaultsOutOfRange", "sFaultDataStoredUnDef", "sOpTimeOutOfRange", "sOpTimeStoredUnDef",
                     "sEEPromDataInconsistent"}));

    // A language change reaches faults decoded before it.
    TIniFile(folder + "English.txt").WriteString("TStoredFault", "sFaultStatus_30", "Interruption.");
    TLangIniFile english(folder, QStringLiteral("English"));
    faults.UpdateLanguage(&english);
    fault.Status = 0x30;
    // The fault created before the change now reports the English text.
    EXPECT_EQ(fault.StatusDescription(), "Interruption.");
}

TEST(SemiStrings, JoinWithAndWithoutLineFeed)
{
    // TSemiString joins its parts with a line feed and TAnotherSemiString joins them with nothing.
    // SetText replaces the collected text, and later Add calls append to it.
    TSemiString lines;
    TAnotherSemiString codes;
    for (TSemiString* s : {&lines, (TSemiString*)&codes}) {
        s->Add("a");
        s->Add("b");
    }
    EXPECT_EQ(lines.GetText(), "a\nb");
    EXPECT_EQ(codes.GetText(), "ab");
    codes.SetText("x");
    codes.Add("y");
    EXPECT_EQ(codes.GetText(), "xy");
}
