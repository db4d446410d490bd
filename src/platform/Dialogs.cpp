/*
 * Maps a message type to its caption and provides a windowless dialog that writes messages to
 * standard error and answers them itself.
 */
#include "platform/Dialogs.h"
#include <cstdio>

QString TDialogTexts::Caption(TMsgDlgType type) const
{
    switch (type) {
    case TMsgDlgType::Warning: return Warning;
    case TMsgDlgType::Error: return Error;
    case TMsgDlgType::Information: return Information;
    case TMsgDlgType::Confirmation: return Confirmation;
    }
    // Reached only for a value outside the enumeration; that gives an empty caption.
    return QString();
}

TModalResult TStderrDialogs::MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons buttons)
{
    ++MessagesShown;
    std::fprintf(stderr, "%s: %s\n", Prefix, text.toUtf8().constData());
    // OK takes precedence over Yes. mbYes|mbNo gives Yes, and mbNo alone gives Cancel.
    if (buttons & mbOK)
        return TModalResult::Ok;
    return (buttons & mbYes) ? TModalResult::Yes : TModalResult::Cancel;
}
