/*
 * Shows the values decoded from the encoder's diagnostic block in the main window. Update picks
 * the labels by the subject's type. For the stored faults it refills five parallel lists, one
 * column each, so row i of every list is the same fault. UpdateLanguage sets the titles and the
 * five column headers from the language file, hides the fault count and the block's operating
 * time, and empties the lists.
 */
#include "model/uStaticDiagObs.h"
#include "model/uMainWindowView.h"
#include "model/uStaticDiag.h"
#include "model/uStoredFaults.h"
#include "platform/Exception.h"

namespace {
const QString DegreesCelsius = QStringLiteral(" °C");
} // namespace

void TStaticDiagObs::ClearFaultLists()
{
    for (const char* list : {"lstbFaultStatus", "lstbOpTime", "lstbFreq", "lstbTemp", "lstbIndex"})
        MainWindow->ClearList(QString::fromLatin1(list));
}

void TStaticDiagObs::Update(TSubject* subject, int32_t /*code*/)
{
    auto* value = dynamic_cast<TStaticDiag*>(subject);
    if (!value)
        throw Exception("Invalid class typecast");

    if (dynamic_cast<TNumOfFaults*>(value)) {
        // The fault count and operating time labels are enabled here but stay hidden as
        // UpdateLanguage left them, unlike the temperatures.
        MainWindow->SetComponentEnabled(QStringLiteral("lbNumOfFaults"), true);
        MainWindow->SetComponentText(QStringLiteral("lbNumOfFaults"), value->GetAsText());
    } else if (dynamic_cast<TMaxTemp*>(value)) {
        MainWindow->SetComponentText(QStringLiteral("lbMaxTemp"), value->GetAsText() + DegreesCelsius);
    } else if (dynamic_cast<TMinTemp*>(value)) {
        MainWindow->SetComponentText(QStringLiteral("lbMinTemp"), value->GetAsText() + DegreesCelsius);
    } else if (dynamic_cast<TOperatingTime*>(value)) {
        MainWindow->SetComponentEnabled(QStringLiteral("lbOpTime"), true);
        MainWindow->SetComponentText(QStringLiteral("lbOpTime"), value->GetAsText());
    } else if (auto* storedFaults = dynamic_cast<TStoredFaults*>(value)) {
        // The lists are cleared first, so an update with fewer faults leaves no old rows behind.
        ClearFaultLists();
        for (int i = 0; i < storedFaults->Count(); ++i) {
            const TStoredFault* fault = storedFaults->Fault(i);
            MainWindow->AppendListItem(QStringLiteral("lstbFaultStatus"), fault->StatusAsText());
            MainWindow->AppendListItem(QStringLiteral("lstbOpTime"), fault->OpTimeAsText());
            MainWindow->AppendListItem(QStringLiteral("lstbFreq"), fault->FreqAsText());
            MainWindow->AppendListItem(QStringLiteral("lstbTemp"), fault->TempAsText());
            MainWindow->AppendListItem(QStringLiteral("lstbIndex"), fault->IndexAsText());
        }
        // When at least one fault was added, the first row is selected as if clicked; lstbIndex
        // stands for all five lists, as they are filled together.
        if (MainWindow->ListCount(QStringLiteral("lstbIndex")) > 0)
            MainWindow->SelectRowAsClicked(0);
    }
}

void TStaticDiagObs::UpdateLanguage(TLangIniFile* langFile)
{
    langFile->SetSection(QStringLiteral("KIV"));
    MainWindow->SetComponentText(
        QStringLiteral("lbTitleMaxTemp"),
        langFile->ReadText(QStringLiteral("lbTitleMaxTemp"), QStringLiteral("Högsta temperatur:")));
    MainWindow->SetComponentText(
        QStringLiteral("lbTitleNumOfFaults"),
        langFile->ReadText(QStringLiteral("lbTitleNumOfFaults"), QStringLiteral("Antal fel:")));
    MainWindow->SetComponentVisible(QStringLiteral("lbTitleNumOfFaults"), false);
    MainWindow->SetComponentText(
        QStringLiteral("lbTitleMinTemp"),
        langFile->ReadText(QStringLiteral("lbTitleMinTemp"), QStringLiteral("Lägsta temperatur:")));
    // This title is not translated: it is the block's own operating time, which only a saved
    // reading shows.
    MainWindow->SetComponentText(QStringLiteral("lbTitleOpTime"), QStringLiteral("Drifttid:"));
    MainWindow->SetComponentVisible(QStringLiteral("lbTitleOpTime"), false);
    for (const char* hidden : {"lbNumOfFaults", "lbOpTime"}) {
        MainWindow->SetComponentEnabled(QString::fromLatin1(hidden), false);
        MainWindow->SetComponentVisible(QString::fromLatin1(hidden), false);
    }
    MainWindow->SetComponentText(QStringLiteral("lbStoredFaults"),
                                 langFile->ReadText(QStringLiteral("lbStoredFaults"), QStringLiteral("Lagrade fel:")));
    // The five headers use the keys Section_0 to Section_4, paired with these texts in that order.
    const char* const sectionDefaults[5] = {"Index", "Drifttid", "Felstatus", "Frekvens", "Temperatur"};
    for (int i = 0; i < 5; ++i) {
        MainWindow->SetHeaderSectionText(
            i, langFile->ReadText(QStringLiteral("Section_%1").arg(i), QString::fromLatin1(sectionDefaults[i])));
    }
    // Clears the lists, so no faults of an earlier reading remain until the next update fills
    // them.
    ClearFaultLists();
}
