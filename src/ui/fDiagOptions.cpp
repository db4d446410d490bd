/*
 * Builds the options dialog and keeps what it shows in step with CommRes, UpdateTimer, the
 * language controller and the INI settings. Changes in the port, interval, language and device
 * boxes take effect as soon as they are made. OK writes the telephone number and modem flag,
 * applies the language box once more, and closes. While the dialog is visible, a timer rescans the
 * serial devices and refills the device box without overwriting text being typed. The event filter
 * handles Enter, the key down/up pair around language typing, wheel turns over unfocused boxes,
 * and port tooltips.
 */
#include "ui/fDiagOptions.h"
#include "settings/uRemoteLocation.h"
#include "core/uCommRes.h"
#include "core/uUpdateTimer.h"
#include "platform/SerialPorts.h"
#include "settings/uApplIniFile.h"
#include "settings/uCommResIniFile.h"
#include "ui/uHelp.h"
#include "ui/uKivResources.h"
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

void Run(const std::function<void()>& action)
{
    if (action)
        action();
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Port number 0..3 of "COM1".."COM4", -1 for anything else.
int PortOf(const QString& name)
{
    static const QStringList names{"COM1", "COM2", "COM3", "COM4"};
    // indexOf is case-sensitive, so "com1" gives -1.
    return static_cast<int>(names.indexOf(name));
}

} // namespace

// This is the untranslated default. ShownPlaceholder holds the translated text actually displayed,
// and cbLangChange ignores both.
const QString TDiagOptions::LangPlaceholder = QStringLiteral("<välj språk>");

TDiagOptions::TDiagOptions(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    EnsureKivResources();
    setObjectName(QStringLiteral("DiagOptions"));
    setWindowTitle(QStringLiteral("DiagOptions"));
    setFont(FormFont());
    SetHelpContext(this, HelpContext);
    setFixedSize(ClientWidth, ClientHeight);
    CreateComponents();
    // Started by showEvent and stopped by hideEvent, so scanning runs only while the dialog is
    // visible.
    DeviceScan = new QTimer(this);
    DeviceScan->setInterval(DeviceScanMs);
    connect(DeviceScan, &QTimer::timeout, this, [this] { RefreshDevices(); });
}

TDiagOptions::~TDiagOptions() = default;

void TDiagOptions::SetCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    // adjustSize lets the label grow to fit a longer translation.
    label->adjustSize();
}

void TDiagOptions::CreateComponents()
{
    auto label = [this](const char* name, int left, int top) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->move(left, top);
        return l;
    };
    auto combo = [this](const char* name, int top, bool editable) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(editable);
        if (editable) {
            // Only the handlers below decide what a typed text means: no completion, no new entries.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setCompleter(nullptr);
        }
        box->setGeometry(7, top, 145, std::max(21, box->sizeHint().height()));
        // Every box gets this dialog as its filter, and eventFilter relies on that for keys, wheel
        // turns and tooltips.
        box->installEventFilter(this);
        return box;
    };
    auto edit = [this](const char* name, const QRect& rect) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(rect);
        return e;
    };

    lbComPort = label("lbComPort", 7, 2);
    // The four names are all the box can hold, so it takes no typing of its own.
    cbComPort = combo("cbComPort", 16, false);
    // The open list's viewport gets the filter too, so tooltips over the list items are rebuilt as
    // well.
    cbComPort->view()->viewport()->installEventFilter(this);
    // activated fires only on a user choice, never on setCurrentIndex from code.
    connect(cbComPort, &QComboBox::activated, this, [this] { cbComPortChange(); });

    lbUpdateInterval = label("lbUpdateInterval", 7, 46);
    cbUpdateInterval = combo("cbUpdateInterval", 60, true);
    connect(cbUpdateInterval, &QComboBox::activated, this, [this] { cbUpdateIntervalChange(); });
    // Finishing an edit applies the text only when it differs from the selected item's text, for
    // example a typed interval that matches no item. Leaving the text untouched does nothing.
    connect(cbUpdateInterval->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (cbUpdateInterval->currentText() != cbUpdateInterval->itemText(cbUpdateInterval->currentIndex()))
            cbUpdateIntervalChange();
    });

    lbLangTitle = label("lbLangTitle", 7, 90);
    cbLang = combo("cbLang", 104, true);
    // editTextChanged fires on every keystroke. Because key down clears LangChangeAttached and key
    // up sets it again, typed letters never select a language; a list choice does, and Enter does
    // through cbLangKeyPress.
    connect(cbLang, &QComboBox::editTextChanged, this, [this] {
        if (LangChangeAttached)
            cbLangChange();
    });

    // The device behind the selected port name, from the devices present or typed in.
    lbComDevice = label("lbComDevice", 7, 134);
    cbComDevice = combo("cbComDevice", 148, true);
    cbComDevice->setGeometry(7, 148, 276, cbComDevice->height());
    cbComDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The drop-down shows each device with its description beside it; the box takes the path.
    cbComDevice->setModel(new QStandardItemModel(0, 2, cbComDevice));
    // A tree without root decoration shows the two columns as a flat table. The box itself
    // displays column 0, the path.
    auto* deviceView = new QTreeView(cbComDevice);
    deviceView->setHeaderHidden(true);
    deviceView->setRootIsDecorated(false);
    deviceView->setItemsExpandable(false);
    deviceView->setAllColumnsShowFocus(true);
    deviceView->setUniformRowHeights(true);
    cbComDevice->setView(deviceView);
    connect(cbComDevice, &QComboBox::activated, this, [this] { cbComDeviceChange(); });
    // A list choice and a finished edit can both fire. cbComDeviceChange returns early for a
    // device equal to the current one, so the second call does nothing.
    connect(cbComDevice->lineEdit(), &QLineEdit::editingFinished, this, [this] { cbComDeviceChange(); });
    lbComDeviceInfo = label("lbComDeviceInfo", 7, 172);
    lbComDeviceInfo->setGeometry(7, 172, 276, 15);
    lbComDeviceInfo->setEnabled(false); // greyed: a description, not a control

    cbUseModem = new QCheckBox(this);
    cbUseModem->setObjectName(QStringLiteral("cbUseModem"));
    cbUseModem->setGeometry(164, 17, 97, 17);

    lbTelephoneNumberTitle = label("lbTelephoneNumberTitle", 162, 46);
    edTelphoneNumber = edit("edTelphoneNumber", {162, 60, 121, 21});

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel1->setGeometry(8, 192, 273, 121);
    Bevel2 = new QFrame(this);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel2->setGeometry(12, 196, 265, 112);

    lbRemDBDir = label("lbRemDBDir", 28, 211);
    edDBDir = edit("edDBDir", {28, 227, 185, 21});
    lbDBKind = label("lbDBKind", 28, 252);
    // Every edit re-parses the text to show whether it names a folder, a usable server or an
    // unusable one.
    connect(edDBDir, &QLineEdit::textChanged, this, [this] { ShowDBKind(); });

    sbtnDbDir = new QToolButton(this);
    sbtnDbDir->setObjectName(QStringLiteral("sbtnDbDir"));
    sbtnDbDir->setIcon(QIcon(QStringLiteral(":/images/folder.png")));
    sbtnDbDir->setGeometry(220, 224, 33, 27);
    connect(sbtnDbDir, &QToolButton::clicked, this, [this] { sbtnDbDirClick(); });

    spbtnUpdateDB = new QToolButton(this);
    spbtnUpdateDB->setObjectName(QStringLiteral("spbtnUpdateDB"));
    spbtnUpdateDB->setIcon(QIcon(QStringLiteral(":/images/database-init.png")));
    spbtnUpdateDB->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    spbtnUpdateDB->setGeometry(64, 272, 137, 26);
    connect(spbtnUpdateDB, &QToolButton::clicked, this, [this] { spbtnUpdateDBClick(); });

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(100, 328, 75, 25);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });

    setTabOrder(cbComPort, cbUpdateInterval);
    setTabOrder(cbUpdateInterval, cbLang);
    setTabOrder(cbLang, cbComDevice);
    setTabOrder(cbComDevice, btnOk);
    setTabOrder(btnOk, cbUseModem);
    setTabOrder(cbUseModem, edTelphoneNumber);
    setTabOrder(edTelphoneNumber, edDBDir);
}

void TDiagOptions::ShowDBKind()
{
    const TRemoteLocation location = ParseRemoteLocation(edDBDir->text());
    QString text;
    // A server text with a Problem shows sDBKindInvalid. A text that is neither a server nor a
    // folder leaves the caption empty.
    if (location.IsServer())
        text = location.Usable() ? sDBKindServer : sDBKindInvalid;
    else if (location.Kind == TRemoteLocation::TKind::Folder)
        text = sDBKindFolder;
    SetCaption(lbDBKind, text);
    // The field shows the URI as typed, password included; the tips never do.
    edDBDir->setToolTip(location.IsServer() ? location.Shown() : QString());
    // The problem, if there is one, becomes the kind label's tip; an empty Problem clears it.
    lbDBKind->setToolTip(location.Problem);
}

bool TDiagOptions::RunModal()
{
    return exec() == QDialog::Accepted;
}

// Each call reloads every caption from section DiagOptions, writing defaults for missing keys. It
// also reloads the modem, telephone and folder fields from the settings, so unsaved edits in them
// are replaced.
void TDiagOptions::UpdateLanguage(TLangIniFile* langFile)
{
    langFile->SetSection(QStringLiteral("DiagOptions"));
    setWindowTitle(langFile->ReadText(QStringLiteral("DiagOptions"), QStringLiteral("Inställningar")));
    SetCaption(lbLangTitle, langFile->ReadText(QStringLiteral("lbLangTitle"), QStringLiteral("Språk:")));
    SetCaption(lbComDevice,
               langFile->ReadText(QStringLiteral("lbComDevice"), QStringLiteral("Enhet för vald serieport:")));
    btnOk->setText(langFile->ReadText(QStringLiteral("btnOk"), QStringLiteral("OK")));
    cbUseModem->setText(langFile->ReadText(QStringLiteral("cbUseModem"), QStringLiteral("Använd modem")));
    // The check box widens for a longer translation but never shrinks below 97.
    cbUseModem->resize(std::max(97, cbUseModem->sizeHint().width()), cbUseModem->height());
    SetCaption(lbTelephoneNumberTitle,
               langFile->ReadText(QStringLiteral("lbTelephoneNumberTitle"), QStringLiteral("Telefonnummer:")));
    SetCaption(lbRemDBDir, langFile->ReadText(QStringLiteral("lbRemDBDir"), QStringLiteral("Fjärrdatabasserver:")));
    spbtnUpdateDB->setText(langFile->ReadText(QStringLiteral("spbtnUpdateDB"), QStringLiteral("Initiera databas")));
    sDBKindFolder = langFile->ReadText(QStringLiteral("sDBKindFolder"), QStringLiteral("Mapp med databasfilen"));
    sDBKindServer = langFile->ReadText(QStringLiteral("sDBKindServer"), QStringLiteral("PostgreSQL-server"));
    sDBKindInvalid = langFile->ReadText(QStringLiteral("sDBKindInvalid"), QStringLiteral("Ogiltig serveradress"));
    // Runs after the three kind texts are read, so the label uses the new language.
    ShowDBKind();

    if (ApplIniFile) {
        cbUseModem->setChecked(ApplIniFile->ReadUseModem());
        edTelphoneNumber->setText(ApplIniFile->ReadTelephoneNumber());
        // setText fires textChanged, so ShowDBKind runs again for the loaded text.
        edDBDir->setText(ApplIniFile->ReadRemoteDBDir());
        // Initialised once, the remote database is not initialised again during this run.
        if (ApplIniFile->ReadDBIniValue() == 1)
            spbtnUpdateDB->setEnabled(false);
    }

    // With no language selected, the box shows the translated placeholder. Signals are blocked
    // while it is set, so this does not reach cbLangChange.
    if (cbLang->currentIndex() < 0) {
        ShownPlaceholder = langFile->ReadText(QStringLiteral("cbLang"), LangPlaceholder);
        const QSignalBlocker quiet(cbLang);
        cbLang->setEditText(ShownPlaceholder);
    }
}

void TDiagOptions::SelectEntry(QComboBox* box, int index)
{
    // Blocking signals keeps a selection made from code from running any change handler. An
    // editable box also needs its edit text set to match.
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
    if (box->isEditable())
        box->setEditText(box->itemText(index));
}

QString TDiagOptions::PortTip(int item) const
{
    // Example: with the default paths, item "COM2" gives port 1 and the tip "COM2: /dev/ttyS1".
    // Any item that is not a port name, or a missing CommRes, gives an empty tip.
    const int port = PortOf(cbComPort->itemText(item));
    if (!CommRes || port < 0)
        return QString();
    return cbComPort->itemText(item) + QStringLiteral(": ") + CommRes->GetPortDevice(port);
}

QString TDiagOptions::PortDevicesText() const
{
    // Empty tips are left out, and each remaining tip gets its own line.
    QStringList lines;
    for (int i = 0; i < cbComPort->count(); ++i)
        if (const QString tip = PortTip(i); !tip.isEmpty())
            lines << tip;
    return lines.join(QLatin1Char('\n'));
}

// Built when asked for, so a device path changed meanwhile shows at once.
void TDiagOptions::RefreshPortTips()
{
    for (int i = 0; i < cbComPort->count(); ++i)
        cbComPort->setItemData(i, PortTip(i), Qt::ToolTipRole);
    cbComPort->setToolTip(PortDevicesText());
}

QStringList TDiagOptions::LangItems() const
{
    QStringList items;
    for (int i = 0; i < cbLang->count(); ++i)
        items << cbLang->itemText(i);
    return items;
}

void TDiagOptions::SetLangItems(const QStringList& items)
{
    const QSignalBlocker quiet(cbLang);
    cbLang->clear();
    cbLang->addItems(items);
    // No entry is selected after filling; the caller sets an index afterwards when it has one.
    cbLang->setCurrentIndex(-1);
}

int TDiagOptions::LangItemIndex() const
{
    return cbLang->currentIndex();
}

void TDiagOptions::SetLangItemIndex(int index)
{
    const QSignalBlocker quiet(cbLang);
    // An index outside the list, such as a stale saved one, clears the selection instead.
    cbLang->setCurrentIndex(index >= 0 && index < cbLang->count() ? index : -1);
}

bool TDiagOptions::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (watched == cbLang && type == QEvent::KeyPress) {
        // Every key press detaches the language handler before the box processes the key. Only
        // Enter is swallowed and applied.
        cbLangKeyDown();
        return cbLangKeyPress(static_cast<QKeyEvent*>(event)->key());
    }
    // Enter takes the typed device and leaves the dialog open, as in the language box.
    if (watched == cbComDevice && type == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event)->key())) {
        cbComDeviceChange();
        return true;
    }
    if (watched == cbLang && type == QEvent::KeyRelease) {
        // Key release reattaches the handler. Returning false still lets the box receive the
        // release.
        cbLangKeyUp();
        return false;
    }
    // A wheel turned over a box the user is not working in must not switch port, interval or
    // language.
    if (type == QEvent::Wheel && (watched == cbComPort || watched == cbUpdateInterval || watched == cbLang)
        && !static_cast<QWidget*>(watched)->hasFocus())
        return true;
    // Tips are rebuilt just before Qt shows one. The base result is returned, so the tooltip still
    // appears.
    if (type == QEvent::ToolTip && (watched == cbComPort || watched == cbComPort->view()->viewport()))
        RefreshPortTips();
    return QDialog::eventFilter(watched, event);
}

void TDiagOptions::cbComPortChange()
{
    // The port is closed before switching, and GoOnline runs afterwards only if it was open. The
    // INI file stores the name as CommRes holds it after SetComPort.
    const bool wasOpen = CommRes->IsOpen();
    if (wasOpen)
        CommRes->Close();
    CommRes->SetComPort(cbComPort->currentText());
    CommResIniFile->WriteComPort(CommRes->GetComPort());
    // Refreshing shows the device configured for the newly chosen port.
    RefreshDevices();
    if (wasOpen)
        Run(Actions.GoOnline);
}

const TSerialPortSystem& TDiagOptions::Ports() const
{
    // A port system set from outside takes precedence. Otherwise a TPosixSerialPortSystem is
    // created on first use and kept, which is why the const method needs const_cast.
    if (PortSystem)
        return *PortSystem;
    if (!MachinePorts)
        const_cast<TDiagOptions*>(this)->MachinePorts = std::make_unique<TPosixSerialPortSystem>();
    return *MachinePorts;
}

void TDiagOptions::RefreshDevices()
{
    const int port = PortOf(cbComPort->currentText());
    // The device configured for the selected port, or empty when the port name is unknown or
    // CommRes is missing.
    const QString current = CommRes && port >= 0 ? CommRes->GetPortDevice(port) : QString();
    QStringList portDevices;
    for (int i = 0; CommRes && i < TCommRes::PortCount; ++i)
        portDevices << CommRes->GetPortDevice(i);
    const QList<TSerialPortEntry> entries = WithConfiguredNetworkDevices(Ports().Ports(), portDevices);
    QStringList devices;
    for (const TSerialPortEntry& entry : entries)
        devices << entry.Preferred() + QLatin1Char('\t') + entry.Description;
    // Typing in the box must not be overwritten by a scan that found nothing new.
    const bool typing = cbComDevice->lineEdit()->hasFocus() && cbComDevice->currentText() != current;
    // The items are rebuilt only when the list changed, and the text is reset only when the user
    // is not typing. While typing, an unchanged list leaves everything alone, and a changed list
    // rebuilds the items but keeps the typed text.
    if (devices != ListedDevices || !typing) {
        const QSignalBlocker quiet(cbComDevice);
        const QString shown = typing ? cbComDevice->currentText() : current;
        if (devices != ListedDevices) {
            cbComDevice->clear();
            auto* model = static_cast<QStandardItemModel*>(cbComDevice->model());
            for (const TSerialPortEntry& entry : entries) {
                // With a ById path, the tip adds the device in parentheses after the description.
                const QString tip = entry.ById.isEmpty()
                                        ? entry.Description
                                        : entry.Description + QStringLiteral(" (") + entry.Device + QLatin1Char(')');
                auto* path = new QStandardItem(entry.Preferred());
                path->setToolTip(tip.trimmed());
                auto* description = new QStandardItem(tip.trimmed());
                description->setToolTip(tip.trimmed());
                model->appendRow({path, description});
            }
            auto* view = static_cast<QTreeView*>(cbComDevice->view());
            view->resizeColumnToContents(0);
            view->resizeColumnToContents(1);
            // The popup is kept wide enough for both columns plus the frame, since the box itself
            // is narrower.
            view->setMinimumWidth(view->columnWidth(0) + view->columnWidth(1) + 2 * view->frameWidth());
            ListedDevices = devices;
        }
        // The index is -1 when the shown text is not an item, such as a typed device or one that
        // is absent.
        cbComDevice->setCurrentIndex(cbComDevice->findText(shown, Qt::MatchExactly));
        cbComDevice->setEditText(shown);
        // Putting the cursor at the start shows the beginning of a long path.
        cbComDevice->lineEdit()->setCursorPosition(0);
    }
    ShowDeviceInfo();
}

// The description of the device shown, or nothing for a device that is not present.
void TDiagOptions::ShowDeviceInfo()
{
    // Column 0 of a matching row carries the same trimmed tip as its description, so that tip is
    // used as the info text.
    const int item = cbComDevice->findText(cbComDevice->currentText(), Qt::MatchExactly);
    const QString info = item >= 0 ? cbComDevice->itemData(item, Qt::ToolTipRole).toString() : QString();
    // Eliding in the middle keeps both ends of a long description visible, and the tooltip holds
    // the full text.
    lbComDeviceInfo->setText(
        lbComDeviceInfo->fontMetrics().elidedText(info, Qt::ElideMiddle, lbComDeviceInfo->width()));
    lbComDeviceInfo->setToolTip(info);
}

void TDiagOptions::cbComDeviceChange()
{
    const int port = PortOf(cbComPort->currentText());
    const QString device = cbComDevice->currentText().trimmed();
    // Nothing happens for an unknown port name, an empty text, a missing CommRes or an unchanged
    // device. The unchanged-device check also keeps Enter followed by editingFinished from writing
    // twice.
    if (port < 0 || device.isEmpty() || !CommRes || device == CommRes->GetPortDevice(port))
        return;
    CommRes->SetPortDevice(port, device);
    // WriteComDevice counts ports from 1, hence port + 1.
    if (CommResIniFile)
        CommResIniFile->WriteComDevice(port + 1, device);
    RefreshPortTips();
    // A device server entered here joins the list at once.
    RefreshDevices();
}

void TDiagOptions::showEvent(QShowEvent* event)
{
    // The list is filled before the timer starts, so the box is up to date when the dialog
    // appears.
    RefreshDevices();
    DeviceScan->start();
    QDialog::showEvent(event);
}

void TDiagOptions::hideEvent(QHideEvent* event)
{
    DeviceScan->stop();
    QDialog::hideEvent(event);
}

// A text that is none of the entries gives the default interval, which the box then shows.
void TDiagOptions::cbUpdateIntervalChange()
{
    // Only an exact match counts; any other text gives position -1.
    const int position = cbUpdateInterval->findText(cbUpdateInterval->currentText(), Qt::MatchExactly);
    UpdateTimer->SetInterval(TUpdateTimer::IntervalFromIndex(position));
}

void TDiagOptions::cbLangChange()
{
    const QString text = cbLang->currentText();
    // The placeholder is never a language, whichever language words it.
    if (text.isEmpty() || text == LangPlaceholder || text == ShownPlaceholder || !LangController)
        return;
    // SelectLanguage throws for an unusable name. The exception leaves this method, and during
    // event delivery it ends in the application's error box.
    LangController->SelectLanguage(text);
    // ApplySettingsAndLanguage runs only after a successful selection.
    Run(Actions.ApplySettingsAndLanguage);
}

void TDiagOptions::cbLangKeyDown()
{
    LangChangeAttached = false;
}

void TDiagOptions::cbLangKeyUp()
{
    LangChangeAttached = true;
}

bool TDiagOptions::cbLangKeyPress(int key)
{
    if (!IsEnter(key))
        return false;
    // Enter reattaches the handler and applies the text at once. Returning true keeps the box from
    // handling Enter itself.
    LangChangeAttached = true;
    cbLangChange();
    return true;
}

void TDiagOptions::btnOkClick()
{
    // These are written before the language step, so they stay saved even if that step throws.
    ApplIniFile->WriteTelephoneNumber(edTelphoneNumber->text());
    ApplIniFile->WriteUseModem(cbUseModem->isChecked());
    // The dialog closes with OK also when the language change fails; the failure is still shown.
    try {
        cbLangChange();
    } catch (...) {
        accept();
        // After closing, the same exception is rethrown so it can still be reported.
        throw;
    }
    accept();
}

void TDiagOptions::sbtnDbDirClick() {}

// The folder is stored before the database is created in it.
void TDiagOptions::spbtnUpdateDBClick()
{
    ApplIniFile->WriteRemoteDBDir(edDBDir->text());
    Run(Actions.InitRemoteDatabase);
}
