/*
 * Builds the application's object graph, wires it together, runs the sequences that talk to the
 * encoder over the serial link, and tears the graph down again. StartUp creates the objects and
 * points the ini readers at one shared settings file. It then registers the language clients,
 * observers and callback actions, and applies settings and language last. Teardown runs in two
 * stages: DestroyWindows drops the windows first, then ShutDown unwires and frees the rest. Each
 * link sequence opens a step on the shared Sequences guard, so a click handled while events are
 * pumped waits instead of interleaving on the link.
 */
#include "app/uMain.h"
#include "core/uBiDirDiagProtocol.h"
#include "core/uCommRes.h"
#include "core/uUpdateTimer.h"
#include "db/fKivDB.h"
#include "db/uKivDataMod.h"
#include "model/uDynamicDiagObs.h"
#include "model/uEncoderModel.h"
#include "model/uStaticDiagObs.h"
#include "model/uTrendObs.h"
#include "platform/Dialogs.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/NetSerialDevice.h"
#include "platform/TextFormat.h"
#include "platform/WireTrace.h"
#include "ui/KivApplication.h"
#include "ui/LOESEN.h"
#include "ui/fDiagManager.h"
#include "ui/fDiagOptions.h"
#include "ui/fDialScript.h"
#include "ui/fKiv.h"
#include "ui/fTrend.h"
#include "settings/uApplIniFile.h"
#include "settings/uCommResIniFile.h"
#include "settings/uDialogLanguage.h"
#include "ui/uCommResObs.h"
#include "settings/uDynamicDiagVarIniFile.h"
#include "settings/uLangController.h"
#include "settings/uLangIniFile.h"
#include "settings/uWorkFiles.h"
#include "ui/uKivWebBrowser.h"
#include "ui/uModemFields.h"
#include "ui/uUpdateTimerObs.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <array>

namespace {
const QString StatusOnline = QStringLiteral("Status: Online");
const QString StatusOffline = QStringLiteral("Status: Offline");
const QString StatusReset = QStringLiteral("Status: Reset...");
// Status bar panel indices of the main window: the port name goes to panel 0 and the online,
// offline or reset state to panel 1.
constexpr int StatusPanelPort = 0;
constexpr int StatusPanelState = 1;

// The modem fields as the options dialog shows them at this moment.
class TOptionsModemFields : public TModemFields {
public:
    // The adapter reads the options dialog's widgets on every call, so the dial script and
    // ResetEncoder see the checkbox and number as they stand, even unsaved. It holds a reference,
    // so the dialog must outlive it; DestroyWindows resets ModemFields before DiagOptions for that
    // reason.
    explicit TOptionsModemFields(const TDiagOptions& options) : Options(options) {}
    bool UseModem() const override { return Options.cbUseModem->isChecked(); }
    QString TelephoneNumber() const override { return Options.edTelphoneNumber->text(); }

private:
    const TDiagOptions& Options;
};

} // namespace

// Paths is held by value; Dialogs is held by reference and must outlive this object.
TMain::TMain(const TProgramPaths& paths, TDialogs& dialogs) : Paths(paths), Dialogs(dialogs) {}

TMain::~TMain()
{
    // Windows go first so that unwiring never reaches into a destroyed window. ShutDown returns at
    // once when Model is null, so a run after an earlier ShutDown or a failed creation does
    // nothing.
    DestroyWindows();
    ShutDown();
}

void TMain::StartUp(TDiagManager* controlWindow)
{
    ControlWindow = controlWindow;
    // The order matters: the settings links need the objects, the wiring needs the links, and
    // ReportWorkFiles uses the texts that ApplySettingsAndLanguage reads from the language file.
    CreateObjects();
    LinkSettings();
    WireObjects();
    ApplySettingsAndLanguage();
    ReportWorkFiles();
}

void TMain::Start(TDiagManager* controlWindow)
{
    // As a form's creation does: an error is shown and Kiv goes on with what it could set up.
    DeliverShowingErrors(
        [&] {
            StartUp(controlWindow);
            return true;
        },
        Dialogs);
    // A null Model means CreateObjects failed before the model existed, so the first-start check
    // would have nothing to work on.
    if (ControlWindow && Model)
        DeliverShowingErrors(
            [&] {
                ControlWindow->FirstStartCheck();
                return true;
            },
            Dialogs);
    // The control window is the one the user ends Kiv with; it must be there whatever failed.
    if (controlWindow && !controlWindow->isVisible())
        controlWindow->show();
}

void TMain::ShutDown()
{
    // Nothing was created, or everything is already freed.
    if (!Model)
        return;
    UnwireObjects();
    FreeObjects();
}

void TMain::CreateObjects()
{
    // The local disk access is used only when the program entry set no FileAccess.
    const TFileAccess disk;
    WorkFiles = std::make_unique<TWorkFiles>(Paths, FileAccess ? *FileAccess : disk);
    LangController = std::make_unique<TLangController>(WorkFiles->Dir());
    DiagOptions = std::make_unique<TDiagOptions>();
    SettingsFile = std::make_unique<TIniFile>(WorkFiles->SettingsFile());
    ApplIniFile = std::make_unique<TApplIniFile>();
    CommResIniFile = std::make_unique<TCommResIniFile>(nullptr, &Dialogs);
    UpdateTimer = std::make_unique<TUpdateTimer>();
    // The serial device is wrapped by Traced with WireTrace; when WireTrace is null, no trace is
    // made.
    CommRes = std::make_unique<TCommRes>(Traced(std::make_unique<TAnySerialDevice>(), WireTrace));
    CommResObs = std::make_unique<TCommResObs>();
    Protocol = std::make_unique<TBiDirDiagProtocol>();
    MainWindow = std::make_unique<TKIV>(Dialogs);
    // The protocol points at a widget inside the main window; DestroyWindows clears this pointer
    // before the window goes.
    Protocol->ProgressBar = &MainWindow->ProgressBar();
    ShowProgress(false);
    StaticDiagObs = std::make_unique<TStaticDiagObs>();
    Model = std::make_unique<TEncoderModel>(Dialogs);
    DynamicDiagObs = std::make_unique<TDynamicDiagObs>();
    DynDiagVarIniFile = std::make_unique<TDynDiagVarIniFile>();
    UpdateTimerObs = std::make_unique<TUpdateTimerObs>();
    DialScript = std::make_unique<TDialScript>(Paths.Dir());
    PasswordDlg = std::make_unique<TPasswordDlg>();
    ModemFields = std::make_unique<TOptionsModemFields>(*DiagOptions);
    TrendObs = std::make_unique<TTrendObs>();
    TrendFrm = std::make_unique<TTrendFrm>(*TrendObs, Dialogs);
    DialogLanguage = std::make_unique<TDialogLanguage>(Dialogs);
    if (DataMod) {
        // The data module asks for the database folder through the options dialog's edit field
        // each time it needs it; DestroyWindows clears the callback before the dialog is
        // destroyed.
        DataMod->RemoteDir = [this] { return DiagOptions->edDBDir->text(); };
        DBViewer = std::make_unique<TKivDBViewFrm>(*DataMod, Dialogs);
    }
}

void TMain::LinkSettings()
{
    // All three ini readers share the one SettingsFile, so they read and write the same file for
    // this run.
    LangController->SetLangList(DiagOptions.get());
    LangController->SetSettings(ApplIniFile.get());
    ApplIniFile->SetIniFile(SettingsFile.get());
    CommResIniFile->SetIniFile(SettingsFile.get());
    DynDiagVarIniFile->SetIniFile(SettingsFile.get());
    if (DBViewer)
        DBViewer->ApplIniFile = ApplIniFile.get();
}

void TMain::WireObjects()
{
    // The password dialog has fixed texts and so is no language client. The message boxes' words
    // come first, so a box shown during a language pass already speaks that language.
    for (TLangClient* client : std::initializer_list<TLangClient*>{
             DialogLanguage.get(), ControlWindow, MainWindow.get(), CommResObs.get(), StaticDiagObs.get(),
             &Model->StoredFaults, DynamicDiagObs.get(), DiagOptions.get(), UpdateTimerObs.get(), DBViewer.get(),
             TrendFrm.get(), DataMod})
        if (client)
            LangController->Register(client);

    Model->Wire(Protocol.get());

    UpdateTimer->SetSettings(ApplIniFile.get());
    MainWindow->SetSettings(ApplIniFile.get());
    UpdateTimerObs->SetUpdateTimer(UpdateTimer.get());
    UpdateTimerObs->SetControlWindow(ControlWindow);
    UpdateTimerObs->SetOptions(DiagOptions.get());
    UpdateTimerObs->SetMainWindow(MainWindow.get());
    UpdateTimerObs->SetRefreshLiveValues([this] { RefreshLiveValues(); });

    UpdateTimer->SetCommRes(CommRes.get());
    UpdateTimer->SetSequenceGuard(&Sequences);
    UpdateTimer->Attach(UpdateTimerObs.get());

    MainWindow->SetStoredFaults(&Model->StoredFaults);

    Protocol->CommRes = CommRes.get();

    CommResObs->SetCommRes(CommRes.get());
    CommResObs->SetControlWindow(ControlWindow);
    CommResObs->SetOptions(DiagOptions.get());
    // The observer receives the online and offline sequences as callbacks, so its controls run
    // them through this object.
    CommResObs->SetActions({[this] { GoOnline(); }, [this] { GoOffline(); }});
    CommRes->Attach(CommResObs.get());

    StaticDiagObs->SetMainWindow(MainWindow.get());
    Model->AttachObservers(StaticDiagObs.get(), DynamicDiagObs.get());
    DynamicDiagObs->SetMainWindow(MainWindow.get());
    TrendObs->Watch(Model.get());

    // Observers are switched on only after every attachment above, so none reacts to a half-wired
    // graph.
    DynamicDiagObs->SetActive(true);
    StaticDiagObs->SetActive(true);
    CommResObs->SetActive(true);
    UpdateTimerObs->SetActive(true);

    DiagOptions->SetCommRes(CommRes.get());
    DiagOptions->SetCommResIniFile(CommResIniFile.get());
    DiagOptions->SetApplIniFile(ApplIniFile.get());
    DiagOptions->SetUpdateTimer(UpdateTimer.get());
    DiagOptions->SetLangController(LangController.get());
    TDiagOptionsActions optionsActions;
    optionsActions.GoOnline = [this] { GoOnline(); };
    optionsActions.ApplySettingsAndLanguage = [this] { ApplySettingsAndLanguage(); };
    if (DBViewer)
        optionsActions.InitRemoteDatabase = [this] { DBViewer->InitRemoteDatabase(); };
    DiagOptions->SetActions(std::move(optionsActions));

    // UnwireObjects clears this callback first, so no tick reaches objects that are being torn
    // down.
    UpdateTimer->OnTick = [this] { OnUpdateTimer(); };

    DialScript->SetCommRes(CommRes.get());
    DialScript->SetModemFields(ModemFields.get());

    TKivActions kivActions;
    kivActions.ReadIdentity = [this] { ReadIdentity(); };
    kivActions.ReadDiagnostics = [this] { ReadDiagnostics(); };
    kivActions.IsRepeating = [this] { return UpdateTimer->IsRepeating(); };
    kivActions.SetRepeat = [this](bool on) { UpdateTimer->SetRepeat(on); };
    kivActions.RefreshLiveValues = [this] { RefreshLiveValues(); };
    kivActions.RunButton = [this](const std::function<void()>& handler) { RunButton(handler); };
    kivActions.ShowTrend = [this] { TrendFrm->ShowTrend(); };
    kivActions.BrowserAddress = [this] { return TfKivWebBrowser::HomePage(*ApplIniFile, Paths.InstallDir()); };
    MainWindow->SetActions(std::move(kivActions));

    if (ControlWindow) {
        ControlWindow->SetSettings(ApplIniFile.get());
        ControlWindow->SetCommRes(CommRes.get());
        ControlWindow->SetUpdateTimer(UpdateTimer.get());
        ControlWindow->SetOptions(DiagOptions.get());
        ControlWindow->SetPasswordDlg(PasswordDlg.get());
        TDiagManagerActions actions;
        actions.ResetEncoder = [this] { ResetEncoder(); };
        actions.RefreshLiveValues = [this] { RefreshLiveValues(); };
        actions.SingleUpdate = [this] { SingleUpdate(); };
        actions.ShutDown = [this] { ShutDown(); };
        actions.RunButton = [this](const std::function<void()>& handler) { RunButton(handler); };
        if (DataMod) {
            actions.SaveReading = [this](const std::function<std::optional<QString>()>& askAlias) {
                return DataMod->SaveReading(MainWindow->ReadingTexts(), askAlias);
            };
            actions.ShowDBViewer = [this] { DBViewer->RunModal(); };
        }
        ControlWindow->SetActions(std::move(actions));
    }

    // Help is enabled only when the running application is a TKivApplication; otherwise the DB
    // viewer gets no help object.
    if (auto* app = dynamic_cast<TKivApplication*>(QCoreApplication::instance())) {
        app->EnableHelp(Paths.InstallDir());
        if (DBViewer)
            DBViewer->Help = app->Help();
    }
}

void TMain::ApplySettingsAndLanguage()
{
    CommResIniFile->ApplyComDevices(*CommRes);
    // SetComPort accepts only COM1 to COM4 and otherwise throws ECommResError; "COM1" is the
    // fallback name given to the ini reader.
    CommRes->SetComPort(CommResIniFile->ReadUsableComPort(QStringLiteral("COM1")));
    MainWindow->SetStatusText(StatusPanelPort, CommRes->GetComPort());

    UpdateTimer->LoadFromSettings();

    Model->RefreshStaticValues();

    // After settings are reloaded, the fault mark and the failure count start again from zero.
    ResetUpdateCounters();

    try {
        LangController->LoadLanguages();
    } catch (const Exception& e) {
        // A language that cannot be used (a name in lang.lst that leaves the folder) is refused
        // and the windows get the default language rather than no texts at all.
        Dialogs.MessageDlg(e.Message(), TMsgDlgType::Error, mbOK);
        // Index -1 clears the language list's selection before the default language is selected.
        LangController->GetLangList()->SetLangItemIndex(-1);
        LangController->SelectLanguage(TLangIniFile::DefaultLanguage());
    }

    TLangIniFile* lang = LangController->LangFile();
    lang->SetSection(QStringLiteral("Main"));
    AckResetText =
        lang->ReadText(QStringLiteral("sAckResetEncoder"), QStringLiteral("Är du säker att givaren skall raderas?"));
    ResetNotImplementedText =
        lang->ReadText(QStringLiteral("sResetEncoderNotImplemented"),
                       QStringLiteral("Reset av givare är inte implementerad för givarens mjukvaruversion"));
    ResetWithModemText = lang->ReadText(QStringLiteral("sResetEncoderNotEnabledWithModem"),
                                        QStringLiteral("Reset av givare är inte möjlig vid användning av modem"));
    RecyclePowerText = lang->ReadText(
        QStringLiteral("sRecycleEncoderPower"),
        QStringLiteral("Reset har utförts, var god och klicka på Online knappen igen för att förtsätta."));
    // Read with the others, though shown only when the files are a copy, so that a translator
    // finds them in the language file.
    FileNotReadableText =
        lang->ReadText(QStringLiteral("sFileNotReadable"),
                       QStringLiteral("Kiv kan inte läsa \"%s\" och fortsätter utan den. Ändringar av "
                                      "inställningar och språktexter sparas bara tills Kiv avslutas."));
    FileNotWritableText =
        lang->ReadText(QStringLiteral("sFileNotWritable"),
                       QStringLiteral("Kiv kan inte skriva till \"%s\". Ändringar av inställningar och "
                                      "språktexter sparas bara tills Kiv avslutas."));
    CommRes->SetErrorTexts(ReadPortErrorTexts(*lang));

    // Identity items are configured after the language pass, so they pick up the newly loaded
    // texts.
    Model->ConfigureIdentityItems();
}

void TMain::ReportWorkFiles()
{
    // A warning appears only when this run works on a copy of the files.
    if (!WorkFiles->IsCopy())
        return;
    // An unreadable file is reported in preference to an unwritable one; exactly one message is
    // shown.
    const bool unreadable = !WorkFiles->UnreadableFile().isEmpty();
    const QString text = unreadable ? FileNotReadableText : FileNotWritableText;
    const QString file =
        QDir::toNativeSeparators(unreadable ? WorkFiles->UnreadableFile() : WorkFiles->UnwritableFile());
    // The native file path is placed into the %s slot of the chosen text.
    Dialogs.MessageDlg(FormatTexts(text, {file}), TMsgDlgType::Warning, mbOK);
}

void TMain::GoOnline()
{
    TSequenceGuard::TStep step(Sequences);
    try {
        CommRes->Open();
        // The line is set to 9600 baud, 8 data bits, no parity and one stop bit on each successful
        // open; any of these setters throws ECommResError on failure, which lands in the catch
        // below.
        CommRes->SetBaudRate(9600);
        CommRes->SetDataBits(8);
        CommRes->SetParity(cpNone);
        CommRes->SetStopBits(sbOne);
        // The port may have been re-selected since the settings pass wrote its name.
        MainWindow->SetStatusText(StatusPanelPort, CommRes->GetComPort());
        SetStatus(StatusOnline);
    } catch (const ECommResError& e) {
        Dialogs.MessageDlg(QStringLiteral("Communication resource error. \"%1\"").arg(e.Message()), TMsgDlgType::Error,
                           mbOK);
    }
    // The dial script's result decides between a first single update and dropping back offline.
    if (DialScript->Dial())
        SingleUpdate();
    else
        GoOffline();
}

void TMain::GoOffline()
{
    // The status is set before closing, so it reads offline even when Close throws.
    SetStatus(StatusOffline);
    CommRes->Close();
}

void TMain::SingleUpdate()
{
    TSequenceGuard::TStep step(Sequences);
    MainWindow->btnSingleUpdateClick();
}

void TMain::ReadIdentity()
{
    TSequenceGuard::TStep step(Sequences);
    Model->ReadIdentity();
    MainWindow->ShowSerialNumber(Model->SerialNumberItem.Value());
    MainWindow->ShowPartNumber(Model->PartNumberItem.Value(), Model->NewPartNumberFormat());
    MainWindow->ShowSoftwareVersion(Model->SoftwareVersionItem.Value());
    MainWindow->ShowHardwareVersion(Model->HardwareVersionItem.Value());
    MainWindow->ShowUnitsPerRevolution(Model->UnitsPerRevItem.Value());
}

void TMain::ReadDiagnostics()
{
    TSequenceGuard::TStep step(Sequences);
    // The progress bar is hidden on both the normal path and the exception path, and the exception
    // is passed on.
    ShowProgress(true);
    try {
        Model->ReadDiagnostics();
    } catch (...) {
        ShowProgress(false);
        throw;
    }
    ShowProgress(false);
    // Pending clicks may run here; the guard holds them back while a sequence step is open.
    LetPendingEventsRun();
}

void TMain::OnUpdateTimer()
{
    // The timer's tick is itself a sequence of the guard, which drops a tick while another runs.
    TSequenceGuard::TStep step(Sequences);
    try {
        UpdateTick();
        // A successful tick clears the run of consecutive failures.
        TickFailures = 0;
    } catch (...) {
        // A pulled adapter fails every later tick at once: one message now, not three.
        if (CloseLostPort()) {
            ResetUpdateCounters();
            throw;
        }
        // Only three failures in a row stop repeating: the first two return silently (count 1,
        // then 2), the third reaches 3, switches repeat off, resets the counters and rethrows to
        // be shown.
        ++TickFailures;
        if (TickFailures < 3)
            return;
        UpdateTimer->SetRepeat(false);
        ResetUpdateCounters();
        throw;
    }
}

void TMain::UpdateTick()
{
    const int32_t count = Model->ReadLiveValues();
    // The block is read only when the live fault count rises. For example, with a mark of 2, a
    // count of 3 raises the window, beeps and reads the block, then sets the mark to 3. A later
    // count of 1 is not above the mark, so nothing happens and the mark stays at 2 until the
    // counters are reset.
    if (count > LastFaultCount) {
        ShowProgress(true);
        try {
            MainWindow->show();
            MainWindow->raise();
            Dialogs.Beep();
            ReadDiagnostics();
            // Only a block that was read counts as seen: after a failed read the next cycle
            // tries again instead of hiding the new faults until the count grows once more.
            LastFaultCount = count;
        } catch (...) {
            ShowProgress(false);
            throw;
        }
        ShowProgress(false);
    }
    LetPendingEventsRun();
}

void TMain::RefreshLiveValues()
{
    // No sequence step is opened; this only republishes values the model already holds.
    Model->AnnounceLiveValues();
}

void TMain::ResetEncoder()
{
    TSequenceGuard::TStep step(Sequences);
    // Over a modem the reset is refused before the port is touched.
    if (ModemFields->UseModem()) {
        Dialogs.MessageDlg(ResetWithModemText, TMsgDlgType::Warning, mbOK);
        return;
    }
    if (!CommRes->IsOpen())
        CommRes->Open();
    // Repeating is switched off and stays off after the reset, so the timer does not resume
    // reading on its own.
    if (UpdateTimer->IsRepeating())
        UpdateTimer->SetRepeat(false);
    SetStatus(StatusReset);
    // Only a Yes erases; on No the port is simply closed again below.
    if (Dialogs.MessageDlg(AckResetText, TMsgDlgType::Warning, mbYes | mbNo) == TModalResult::Yes) {
        ShowProgress(true);
        try {
            EraseDiagnosticBlock();
            Protocol->SetMemMode(0);
            Protocol->WriteByte(98, 0xFF);
            // Focus moves to the online button only when the user confirms and a control window
            // exists.
            if (Dialogs.MessageDlg(RecyclePowerText, TMsgDlgType::Warning, mbOK) == TModalResult::Ok && ControlWindow)
                ControlWindow->btnOnLine->setFocus();
            QThread::msleep(static_cast<unsigned long>(ResetSettleMs));
        } catch (...) {
            ShowProgress(false);
            throw;
        }
        ShowProgress(false);
    }
    // Close is reached on both answers, but not when the erase throws.
    CommRes->Close();
}

void TMain::EraseDiagnosticBlock()
{
    // The diagnostic block and the twelve bytes after it; the identity from address 112 on stays.
    std::array<uint8_t, 128> erased;
    // The erase writes the first 111 bytes of the 0xFF-filled buffer from address 0, with memory
    // mode 1 selected just before, as the protocol requires of each caller.
    erased.fill(0xFF);
    Protocol->SetMemMode(1);
    Protocol->WriteBlock(0, erased.data(), 111);
    // The counters are cleared so the re-read block and the next tick compare against a fault mark
    // of zero.
    ResetUpdateCounters();
    ReadDiagnostics();
    Dialogs.Beep();
}

void TMain::RunButton(const std::function<void()>& handler)
{
    // A pulled adapter ends the connection whichever click found it gone.
    Sequences.RunClick([this, handler] {
        try {
            handler();
        } catch (...) {
            CloseLostPort();
            throw;
        }
    });
}

bool TMain::CloseLostPort()
{
    // The result is false when there is no port object, the device did not hang up, or the port is
    // already closed.
    if (!CommRes || !CommRes->HungUp() || !CommRes->IsOpen())
        return false;
    // Its notification stops repeating, puts the LEDs out and shows the status offline. The
    // device node of a pulled adapter is free again only once it is closed.
    try {
        // A failed close is ignored; the port still counts as lost and true is returned.
        CommRes->Close();
    } catch (const ECommResError&) {
    }
    return true;
}

void TMain::UnwireObjects()
{
    UpdateTimer->OnTick = nullptr;
    TrendObs->Unwatch();
    DynamicDiagObs->SetActive(false);
    CommResObs->SetActive(false);
    UpdateTimerObs->SetActive(false);
    // Windows may already be gone: unregister by the pointers we registered, never touching them.
    for (TLangClient* client : std::vector<TLangClient*>(LangController->Clients()))
        LangController->Unregister(client);
    UpdateTimer->Detach(UpdateTimerObs.get());
    CommRes->Detach(CommResObs.get());
    Model->DetachObservers(StaticDiagObs.get(), DynamicDiagObs.get());
}

void TMain::FreeObjects()
{
    // TrendObs stopped watching the model in UnwireObjects, so freeing it before Model leaves no
    // dangling watch. ModemFields may already be null, and resetting a null pointer does nothing.
    LangController.reset();
    WorkFiles.reset();
    SettingsFile.reset();
    ApplIniFile.reset();
    CommResIniFile.reset();
    UpdateTimer.reset();
    CommRes.reset();
    CommResObs.reset();
    Protocol.reset();
    StaticDiagObs.reset();
    DynamicDiagObs.reset();
    DynDiagVarIniFile.reset();
    // Its window normally went in DestroyWindows; one still there lets go of it first.
    TrendFrm.reset();
    TrendObs.reset();
    Model.reset();
    UpdateTimerObs.reset();
    ModemFields.reset();
}

void TMain::DestroyWindows()
{
    // The waiting clicks call into the windows that go now.
    Sequences.DropWaitingClicks();
    TrendFrm.reset();
    DBViewer.reset();
    PasswordDlg.reset();
    DialScript.reset();
    // The protocol keeps a raw pointer to the main window's progress bar; it is cleared before
    // MainWindow is reset.
    if (Protocol)
        Protocol->ProgressBar = nullptr;
    if (DataMod) {
        DataMod->RemoteDir = nullptr;
    }
    MainWindow.reset();
    // ModemFields references DiagOptions, so it goes first.
    ModemFields.reset();
    DiagOptions.reset();
}

void TMain::ResetUpdateCounters()
{
    LastFaultCount = 0;
    TickFailures = 0;
}

void TMain::LetPendingEventsRun()
{
    QCoreApplication::processEvents();
}

void TMain::SetStatus(const QString& text)
{
    // MainWindow is null after DestroyWindows; status and progress calls made then are ignored.
    if (MainWindow)
        MainWindow->SetStatusText(StatusPanelState, text);
}

void TMain::ShowProgress(bool visible)
{
    if (MainWindow)
        MainWindow->ProgressBar().setVisible(visible);
}
