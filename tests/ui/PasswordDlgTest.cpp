/*
 * Tests a modal password dialog by queueing actions with WhenModal that run once the dialog is up:
 * they type into EditPassword and then close the dialog with a named button or with close(). The
 * tests then check what RunModal returned and what GetPassword holds. One dialog object lives for
 * the whole fixture and is shown again on each Enter, which is what lets the second test see
 * whether the field was emptied between showings.
 */
#include "support/UiTestHelpers.h"
#include "ui/LOESEN.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct Entry {
    const char* Typed;
    // A null Button makes Enter call close() on the dialog, which stands in for the title-bar
    // close button.
    const char* Button; // the button that closes the dialog, or nullptr for the title-bar close
    bool Result;
};

class PasswordDlgTest : public ::testing::Test {
protected:
    TPasswordDlg Dialog;

    // Opens the dialog, records what the field held when shown, types and closes.
    bool Enter(const Entry& entry, QString* shownText = nullptr)
    {
        // The actions are queued before RunModal is called, because RunModal does not return until
        // they have closed the dialog. The lambda captures entry and shownText by reference, which
        // holds because Enter only returns after RunModal does.
        WhenModal([&] {
            auto* edit = Component<QLineEdit>(&Dialog, "EditPassword");
            if (shownText)
                *shownText = edit->text();
            QTest::keyClicks(edit, entry.Typed);
            if (entry.Button)
                QTest::mouseClick(Component<QPushButton>(&Dialog, entry.Button), Qt::LeftButton);
            else
                Dialog.close();
        });
        return Dialog.RunModal();
    }
};

TEST_F(PasswordDlgTest, OkCancelAndCloseGiveTheirResultAndTheTextIsKeptExactly)
{
    const struct {
        const char* Name;
        Entry Input;
    } rows[] = {
        {"OK, trailing space kept", {"583920174 ", "ButtonOk", true}},
        {"Cancel", {"583920174", "ButtonCancel", false}},
        {"title-bar close", {"583920174", nullptr, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Both the OK and Cancel rows are also checked for the text, so closing without OK must
        // still leave the typed text readable, trailing space included.
        EXPECT_EQ(Enter(row.Input), row.Input.Result);
        EXPECT_EQ(Dialog.GetPassword(), QString(row.Input.Typed));
    }
}

TEST_F(PasswordDlgTest, FieldIsEmptyEveryTimeTheDialogIsShown)
{
    QString shown = "unset";
    // The first showing leaves "wrong" in the field. Only if the second showing starts empty does
    // shown turn from "unset" into "".
    Enter({"wrong", "ButtonOk", true});
    Enter({"", "ButtonOk", true}, &shown);
    EXPECT_EQ(shown, "");
    EXPECT_EQ(Dialog.GetPassword(), "");
    EXPECT_EQ(Component<QLineEdit>(&Dialog, "EditPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Dialog.windowTitle(), "Admin");
}

} // namespace
