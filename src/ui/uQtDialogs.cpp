/*
 * Maps the program's own message types, button sets and results onto QMessageBox and QInputDialog,
 * with captions and button texts taken from the stored TDialogTexts. PrepareBox does all the setup
 * of a message box, and MessageDlg only runs it and turns the pressed button into a TModalResult.
 */
#include "ui/uQtDialogs.h"
#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

void TQtDialogs::PrepareBox(QMessageBox& box, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) const
{
    box.setText(text);
    box.setWindowTitle(Texts.Caption(type));
    switch (type) {
    case TMsgDlgType::Warning: box.setIcon(QMessageBox::Warning); break;
    case TMsgDlgType::Error: box.setIcon(QMessageBox::Critical); break;
    case TMsgDlgType::Information: box.setIcon(QMessageBox::Information); break;
    case TMsgDlgType::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    // A set holding none of the four known buttons gets OK alone, so the box always offers a way
    // out.
    if (!(buttons & (mbYes | mbNo | mbOK | mbCancel)))
        buttons = mbOK;
    // One table drives both which standard buttons appear and how they are labelled; Text refers
    // into Texts, which outlives this call.
    const struct {
        TMsgDlgButton Button;
        QMessageBox::StandardButton Standard;
        const QString& Text;
    } all[] = {
        {mbYes, QMessageBox::Yes, Texts.Yes},
        {mbNo, QMessageBox::No, Texts.No},
        {mbOK, QMessageBox::Ok, Texts.OK},
        {mbCancel, QMessageBox::Cancel, Texts.Cancel},
    };
    QMessageBox::StandardButtons standard;
    for (const auto& b : all)
        if (buttons & b.Button)
            standard |= b.Standard;
    box.setStandardButtons(standard);
    for (const auto& b : all)
        if (QAbstractButton* button = box.button(b.Standard))
            button->setText(b.Text);
}

TModalResult TQtDialogs::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // Parented to the active window so it opens over it; exec blocks until it is answered.
    QMessageBox box(QApplication::activeWindow());
    PrepareBox(box, text, type, buttons);
    switch (box.exec()) {
    case QMessageBox::Yes: return TModalResult::Yes;
    case QMessageBox::No: return TModalResult::No;
    case QMessageBox::Ok: return TModalResult::Ok;
    case QMessageBox::Cancel: return TModalResult::Cancel;
    // Any other outcome of exec maps to None.
    default: return TModalResult::None;
    }
}

bool TQtDialogs::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(Texts.OK);
    dialog.setCancelButtonText(Texts.Cancel);
    // A cancelled or closed dialog leaves value untouched and returns false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

void TQtDialogs::Beep()
{
    QApplication::beep();
}
