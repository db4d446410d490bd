/*
 * Shows an encoder's live readings in the main window as they change. Update picks the label by
 * the item's type and writes the item's text with a unit. UpdateLanguage sets the titles from the
 * language file and resets the values to a disabled dash until the next reading.
 */
#include "model/uDynamicDiagObs.h"
#include "model/uBiDirDataAsFreq.h"
#include "model/uBiDirDataAsOpTime.h"
#include "model/uBiDirDataAsTemp.h"
#include "model/uMainWindowView.h"
#include "platform/Exception.h"

void TDynamicDiagObs::Update(TSubject* subject, int32_t /*code*/)
{
    // A subject of another class throws, while a data item of a kind not listed below is skipped.
    auto* item = dynamic_cast<TBiDirDataBase*>(subject);
    if (!item)
        throw Exception("Invalid class typecast");

    QString label;
    QString unit;
    if (dynamic_cast<TBiDirDataAsOpTime*>(item)) {
        label = QStringLiteral("lbOperatingTime");
        unit = QStringLiteral(" h");
    } else if (dynamic_cast<TBiDirDataAsTemp*>(item)) {
        label = QStringLiteral("lbTemp");
        unit = QStringLiteral(" °C");
    } else if (dynamic_cast<TBiDirDataAsFreq*>(item)) {
        label = QStringLiteral("lbFreq");
        unit = QStringLiteral(" Hz");
    } else {
        return; // the polled fault count is watched here too, but not shown
    }
    // Enabling here undoes the disabled dash that UpdateLanguage leaves, so a value turns active
    // with its first reading.
    MainWindow->SetComponentText(label, item->GetAsText() + unit);
    MainWindow->SetComponentEnabled(label, true);
}

void TDynamicDiagObs::UpdateLanguage(TLangIniFile* langFile)
{
    langFile->SetSection(QStringLiteral("KIV"));
    MainWindow->SetComponentText(QStringLiteral("lbTitleTemp"),
                                 langFile->ReadText(QStringLiteral("lbTitleTemp"), QStringLiteral("Temperatur:")));
    MainWindow->SetComponentText(QStringLiteral("lbTitleFreq"),
                                 langFile->ReadText(QStringLiteral("lbTitleFreq"), QStringLiteral("Frekvens:")));
    MainWindow->SetComponentText(
        QStringLiteral("lbTitleOperatingTime"),
        langFile->ReadText(QStringLiteral("lbTitleOperatingTime"), QStringLiteral("Drifttid:")));
    // Each value label shows "-" and stays disabled until Update fills it.
    for (const char* value : {"lbTemp", "lbFreq", "lbOperatingTime"}) {
        MainWindow->SetComponentEnabled(QString::fromLatin1(value), false);
        MainWindow->SetComponentText(QString::fromLatin1(value), QStringLiteral("-"));
    }
    // Only the values come back with the next reading; the titles wait for repeated updating.
    for (const char* title : {"lbTitleTemp", "lbTitleFreq", "lbTitleOperatingTime"})
        MainWindow->SetComponentEnabled(QString::fromLatin1(title), false);
}
