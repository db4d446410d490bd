#pragma once
#include "platform/Dialogs.h"

class QMessageBox;

// The real dialogs on Qt's message box, input dialog and system beep.
class TQtDialogs : public TDialogs {
public:
    void SetTexts(const TDialogTexts& texts) override { Texts = texts; }
    const TDialogTexts& GetTexts() const { return Texts; }
    TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    void Beep() override;

    // The box MessageDlg shows, before it is shown.
    void PrepareBox(QMessageBox& box, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) const;

private:
    TDialogTexts Texts;
};
