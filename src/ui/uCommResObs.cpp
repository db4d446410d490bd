/*
 * Keeps the port choice in the options window and the online state of the control window in step
 * with a TCommRes subject. Code 101 selects the port entry, code 102 reacts to whether the port is
 * open, and code 0 runs both in turn. UpdateLanguage refills the port list and captions, then
 * notifies the subject with 0 so the whole state is shown again.
 */
#include "ui/uCommResObs.h"
#include "core/uCommRes.h"
#include "core/uUpdateTimer.h"
#include "ui/fDiagManager.h"
#include "ui/fDiagOptions.h"
#include <QPushButton>

void TCommResObs::Update(TSubject* subject, int32_t code)
{
    auto* commRes = dynamic_cast<TCommRes*>(subject);
    if (!commRes)
        return;
    switch (code) {
    case 0:
        // Code 0 is the full refresh, done through the two narrower codes so each path exists in
        // one place only.
        Update(subject, 101);
        Update(subject, 102);
        break;
    case 101:
        if (Options)
            TDiagOptions::SelectEntry(Options->cbComPort, commRes->GetPortIndex());
        break;
    case 102:
        if (!ControlWindow)
            break;
        if (commRes->IsOpen()) {
            ControlWindow->ShowOnlineLed(true);
            if (Actions.GoOnline)
                Actions.GoOnline();
        } else {
            // A closed port also ends repeated updating, before the LED goes dark and the offline
            // action runs.
            TUpdateTimer* timer = ControlWindow->GetUpdateTimer();
            if (timer && timer->IsRepeating())
                timer->SetRepeat(false);
            ControlWindow->ShowOnlineLed(false);
            if (Actions.GoOffline)
                Actions.GoOffline();
        }
        break;
    default: break;
    }
}

void TCommResObs::UpdateLanguage(TLangIniFile* langFile)
{
    if (langFile && ControlWindow) {
        if (Options) {
            // Blocked so that clearing and refilling the list fires no selection handlers; the
            // right entry is chosen again through code 101 after the Notify below.
            const QSignalBlocker quiet(Options->cbComPort);
            Options->cbComPort->clear();
            Options->cbComPort->addItems({"COM1", "COM2", "COM3", "COM4"});
            langFile->SetSection(QStringLiteral("DiagOptions"));
            TDiagOptions::SetCaption(Options->lbComPort,
                                     langFile->ReadText(QStringLiteral("lbComPort"), QStringLiteral("Serieport:")));
        }
        langFile->SetSection(QStringLiteral("DiagManager"));
        ControlWindow->btnOnLine->setText(langFile->ReadText(QStringLiteral("btnOnLine"), QStringLiteral("Online")));
        // Forced dark here; code 102 lights it again when the port turns out to be open.
        ControlWindow->ShowOnlineLed(false);
    }
    // Through code 102 this goes online again when the port is open, offline when it is closed.
    if (CommRes)
        CommRes->Notify(0);
}
