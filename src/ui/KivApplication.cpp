/*
 * Routes every event the application delivers through DeliverShowingErrors, so an Exception or
 * std::exception thrown in a handler ends as an error box instead of leaving the event loop. The
 * object also owns the help event filter, which EnableHelp installs or replaces and the destructor
 * removes.
 */
#include "ui/KivApplication.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "ui/uHelp.h"
#include <exception>

// Returns what deliver returns. Exceptions of any other type are not caught and pass through.
bool DeliverShowingErrors(const std::function<bool()>& deliver, TDialogs& dialogs)
{
    QString message;
    try {
        return deliver();
    } catch (const Exception& e) {
        message = e.Message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    // Shown once the handler has unwound, so the box runs its own event loop on a sound stack.
    dialogs.MessageDlg(message, TMsgDlgType::Error, mbOK);
    return false;
}

TKivApplication::TKivApplication(int& argc, char** argv, TDialogs& dialogs) : QApplication(argc, argv), Dialogs(dialogs)
{}

TKivApplication::~TKivApplication()
{
    if (HelpHook)
        removeEventFilter(HelpHook.get());
}

void TKivApplication::EnableHelp(const QString& programDir)
{
    if (HelpHook)
        removeEventFilter(HelpHook.get());
    HelpHook = std::make_unique<THelp>(programDir);
    installEventFilter(HelpHook.get());
}

bool TKivApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverShowingErrors([&] { return QApplication::notify(receiver, event); }, Dialogs);
}
