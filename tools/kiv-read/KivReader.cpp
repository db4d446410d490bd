/*
 * Takes one encoder reading the way Kiv's main window does and renders it as JSON, as an aligned
 * text listing or as the texts a save needs. The constructor wires the traced serial link into the
 * protocol and the model, and points both diagnostic observers at a windowless view that records
 * every text, list row and column title they write. Read then runs a fixed sequence: static
 * values, the language chosen in a temporary copy of the settings, opening the line, identity,
 * diagnostic block, live values. ToJson, ToText and ReadingTexts only read back the view and the
 * model items, so the view's texts stay empty until Read has run. ToText is built on ToJson.
 */
#include "KivReader.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/NetSerialDevice.h"
#include "platform/ProgramPaths.h"
#include "platform/TextFile.h"
#include "settings/uApplIniFile.h"
#include "settings/uLangController.h"
#include "settings/uLangIniFile.h"
#include "settings/uWorkFiles.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The settings file of the Kiv program in a folder.
QString SettingsFileIn(const QString& folder)
{
    // Only the temporary copy is looked up through this, so the settings the language controller
    // reads and records its choice in are the copy's, under the same file name Kiv uses.
    return QDir(folder).filePath(SettingsFileName(QStringLiteral("kiv")));
}

// Parallel tables: entry k of FaultLists names the view list whose rows fill the JSON key at entry
// k of FaultKeys. ToJson walks both by FaultLists' size, and ToText prints FaultKeys in order
// under five column titles, so both must keep five entries in the same order.
const char* const FaultLists[] = {"lstbIndex", "lstbOpTime", "lstbFaultStatus", "lstbFreq", "lstbTemp"};
const char* const FaultKeys[] = {"index", "operatingTime", "status", "frequency", "temperature"};

} // namespace

void OpenEncoderLine(TCommRes& commRes, int portIndex, const QString& device)
{
    commRes.SetPortDevice(portIndex, device);
    // portIndex 0 becomes COM1; this name appears in the link's error messages, which main
    // rewrites to the device path when one was given.
    commRes.SetComPort(QStringLiteral("COM%1").arg(portIndex + 1));
    commRes.Open();
    commRes.SetBaudRate(9600);
    commRes.SetDataBits(8);
    commRes.SetParity(cpNone);
    commRes.SetStopBits(sbOne);
}

TKivReader::TKivReader(const QString& programFolder, int portIndex, const QString& device, TWireTrace* trace)
    : ProgramFolder(programFolder), PortIndex(portIndex), Device(device),
      CommRes(Traced(std::make_unique<TAnySerialDevice>(), trace))
{
    // The protocol gets the link before the model is wired to it, and each observer gets the view
    // before the model attaches it, so every text they write from then on lands in View.
    Protocol.CommRes = &CommRes;
    Model.Wire(&Protocol);
    Model.ConfigureIdentityItems();
    StaticDiagObs.SetMainWindow(&View);
    DynamicDiagObs.SetMainWindow(&View);
    Model.AttachObservers(&StaticDiagObs, &DynamicDiagObs);
    DynamicDiagObs.SetActive(true);
    StaticDiagObs.SetActive(true);
}

void TKivReader::ApplyLanguage()
{
    // QTemporaryDir deletes the copy, and whatever the language controller adds to it, when this
    // method returns; a copy that cannot be made stops the reading before the port is opened.
    QTemporaryDir copy;
    if (!copy.isValid())
        throw Exception(QStringLiteral("Could not create a temporary folder: %1").arg(copy.errorString()));
    // The language files fill themselves with every text they lack, and choosing a language records
    // the choice. A reader must leave the folder as it found it, so the language is chosen and read
    // in a private copy of what decides it.
    TWorkFiles::CopyFiles(ProgramFolder, copy.path(), SettingsFileName(QStringLiteral("kiv")), TFileAccess());
    TIniFile settings(SettingsFileIn(copy.path()));
    TApplIniFile applIniFile(&settings);
    TLangController langController(copy.path());
    langController.SetSettings(&applIniFile);
    // The clients that show what a reading shows, in the order Kiv registers them.
    langController.Register(&StaticDiagObs);
    langController.Register(&Model.StoredFaults);
    langController.Register(&DynamicDiagObs);
    langController.LoadLanguages();
    // LangFile can be null, and the port then keeps its own error texts. Set here, before Read
    // opens the line, the texts apply to errors from opening onward.
    if (TLangIniFile* langFile = langController.LangFile())
        CommRes.SetErrorTexts(ReadPortErrorTexts(*langFile));
}

void TKivReader::Read()
{
    // Before the language, as at Kiv's start: the static labels show their values from the start.
    Model.RefreshStaticValues();
    ApplyLanguage();

    OpenEncoderLine(CommRes, PortIndex, Device);

    Model.ReadIdentity();
    Model.ReadDiagnostics();
    Model.ReadLiveValues();
    // As when repeated updating starts.
    Model.AnnounceLiveValues();
    CommRes.Close();
}

QString TKivReader::ChecksumText() const
{
    // Names the checksum form the protocol used during Read, for the device line of both outputs.
    return Protocol.GetChainedChecksum() ? QStringLiteral("chained") : QStringLiteral("plain");
}

QJsonObject TKivReader::ToJson() const
{
    const bool newFormat = Model.NewPartNumberFormat();
    QJsonObject identity{
        {QStringLiteral("partNumber"), TEncoderModel::PartNumberText(Model.PartNumberItem.Value(), newFormat)},
        {QStringLiteral("serialNumber"), QString::number(Model.SerialNumberItem.Value())},
        {QStringLiteral("softwareVersion"), TEncoderModel::VersionText(Model.SoftwareVersionItem.Value())},
        {QStringLiteral("hardwareVersion"), TEncoderModel::VersionText(Model.HardwareVersionItem.Value())},
        {QStringLiteral("unitsPerRevolution"), TEncoderModel::UnitsPerRevText(Model.UnitsPerRevItem.Value())},
    };
    QJsonObject live{
        {QStringLiteral("operatingTime"), View.Text(QStringLiteral("lbOperatingTime"))},
        {QStringLiteral("frequency"), View.Text(QStringLiteral("lbFreq"))},
        {QStringLiteral("temperature"), View.Text(QStringLiteral("lbTemp"))},
    };
    QJsonArray faults;
    // The index list sets the row count. QStringList::value gives an empty string for a row that
    // another list lacks, so a shorter column yields "" instead of failing.
    const int rows = View.ListCount(QStringLiteral("lstbIndex"));
    for (int row = 0; row < rows; ++row) {
        QJsonObject fault;
        for (size_t column = 0; column < std::size(FaultLists); ++column)
            fault.insert(QLatin1String(FaultKeys[column]), View.List(QLatin1String(FaultLists[column])).value(row));
        // Row k of the lists is entry k of the stored-fault list.
        const TStoredFault* stored = Model.StoredFaults.Fault(row);
        // A null entry leaves the description empty.
        const QString description = stored ? stored->StatusDescription() : QString();
        fault.insert(
            QStringLiteral("description"),
            QJsonArray::fromStringList(description.isEmpty() ? QStringList() : description.split(QLatin1Char('\n'))));
        faults.append(fault);
    }
    QJsonObject diagnostics{
        {QStringLiteral("numberOfFaults"), View.Text(QStringLiteral("lbNumOfFaults"))},
        {QStringLiteral("maxTemp"), View.Text(QStringLiteral("lbMaxTemp"))},
        {QStringLiteral("minTemp"), View.Text(QStringLiteral("lbMinTemp"))},
        {QStringLiteral("operatingTime"), View.Text(QStringLiteral("lbOpTime"))},
        {QStringLiteral("consistent"), Consistent()},
        {QStringLiteral("faults"), faults},
    };
    return QJsonObject{
        {QStringLiteral("device"), Device},           {QStringLiteral("checksum"), ChecksumText()},
        {QStringLiteral("identity"), identity},       {QStringLiteral("live"), live},
        {QStringLiteral("diagnostics"), diagnostics},
    };
}

TReadingTexts TKivReader::ReadingTexts() const
{
    // FromComponents reads view texts and lists by component name; the identity fields are set
    // afterwards from the model, as ToJson does.
    TReadingTexts r = TReadingTexts::FromComponents([this](const QString& c) { return View.Text(c); },
                                                    [this](const QString& l) { return View.List(l); });
    // The controller hands the identity to the main window's own operations, not to an observer.
    r.SerialNumber = QString::number(Model.SerialNumberItem.Value());
    r.PartNumber = TEncoderModel::PartNumberText(Model.PartNumberItem.Value(), Model.NewPartNumberFormat());
    r.SoftwareVersion = TEncoderModel::VersionText(Model.SoftwareVersionItem.Value());
    r.HardwareVersion = TEncoderModel::VersionText(Model.HardwareVersionItem.Value());
    r.UnitsPerRev = TEncoderModel::UnitsPerRevText(Model.UnitsPerRevItem.Value());
    return r;
}

QString TKivReader::ToText() const
{
    const QJsonObject json = ToJson();
    const QJsonObject identity = json.value(QStringLiteral("identity")).toObject();
    const QJsonObject live = json.value(QStringLiteral("live")).toObject();
    const QJsonObject diagnostics = json.value(QStringLiteral("diagnostics")).toObject();
    QString out;
    auto line = [&out](const char* label, const QJsonValue& value) {
        // Pads the label on the right to 22 characters (a negative width left-aligns), so
        // "Device:" is followed by 15 spaces plus the separating one; a longer label is not cut.
        out += QStringLiteral("%1 %2\n").arg(QLatin1String(label), -22).arg(value.toString());
    };
    line("Device:", json.value(QStringLiteral("device")));
    line("Checksum:", json.value(QStringLiteral("checksum")));
    line("Part number:", identity.value(QStringLiteral("partNumber")));
    line("Serial number:", identity.value(QStringLiteral("serialNumber")));
    line("Software version:", identity.value(QStringLiteral("softwareVersion")));
    line("Hardware version:", identity.value(QStringLiteral("hardwareVersion")));
    line("Units per revolution:", identity.value(QStringLiteral("unitsPerRevolution")));
    line("Operating time:", live.value(QStringLiteral("operatingTime")));
    line("Frequency:", live.value(QStringLiteral("frequency")));
    line("Temperature:", live.value(QStringLiteral("temperature")));
    line("Number of faults:", diagnostics.value(QStringLiteral("numberOfFaults")));
    line("Highest temperature:", diagnostics.value(QStringLiteral("maxTemp")));
    line("Lowest temperature:", diagnostics.value(QStringLiteral("minTemp")));
    line("Stored operating time:", diagnostics.value(QStringLiteral("operatingTime")));
    // Taken from Consistent() directly, because the JSON holds a boolean, and toString() on a
    // boolean value is empty.
    line("Block consistent:", Consistent() ? QStringLiteral("yes") : QStringLiteral("no"));

    const QJsonArray faults = diagnostics.value(QStringLiteral("faults")).toArray();
    // With no fault rows the listing ends after the summary lines, with no header and no blank
    // line.
    if (faults.isEmpty())
        return out;
    // The fault table under the column titles the main window shows.
    out += QLatin1Char('\n');
    QString header;
    // Five sections, one per FaultKeys column, each padded to 12 characters; trimmed() drops the
    // last column's padding, and any leading blanks if the first title is empty.
    for (int section = 0; section < 5; ++section)
        header += QStringLiteral("%1").arg(View.SectionText(section), -12);
    out += header.trimmed() + QLatin1Char('\n');
    for (const QJsonValue& value : faults) {
        const QJsonObject fault = value.toObject();
        QString row;
        for (const char* key : FaultKeys)
            row += QStringLiteral("%1").arg(fault.value(QLatin1String(key)).toString(), -12);
        out += row.trimmed() + QLatin1Char('\n');
        // Each description line sits under its fault row, indented four spaces.
        for (const QJsonValue& text : fault.value(QStringLiteral("description")).toArray())
            out += QStringLiteral("    ") + text.toString() + QLatin1Char('\n');
    }
    return out;
}
