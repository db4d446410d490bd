// The English that ships with Kiv: it has every text Kiv reads and none it never reads, each with
// the Swedish text's placeholders and line breaks, and a user can choose it from the first start.
#include "app/uMain.h"
#include "db/fFaultHistory.h"
#include "db/fKivDB.h"
#include "db/fReportRange.h"
#include "db/uKivDataMod.h"
#include "platform/TextFile.h"
#include "platform/Win1252.h"
#include "settings/uApplIniFile.h"
#include "support/FakeDialogs.h"
#include "support/TestFiles.h"
#include "ui/fDiagManager.h"
#include "ui/fDiagOptions.h"
#include "ui/fKiv.h"
#include "ui/fStoredFaultView.h"
#include "ui/fTrend.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// The language folder in the source tree, so these tests read the files exactly as they ship and
// not copies left by a build.
const QString ShippedFolder = QStringLiteral(KIV_SOURCE_DIR "/resources/lang");
const QString ShippedEnglish = ShippedFolder + QStringLiteral("/English.txt");

// One text of a language file, keeping the section and key in the spelling the file uses, so that
// a reported line can be pasted back as it stands.
struct TText {
    QString Section;
    QString Key;
    QString Value; // as stored: a line break is the two characters \n
};

// Every text of a language file by section and key, both without regard to case as Kiv reads them.
std::map<QString, TText> ReadTexts(const QString& path)
{
    // Lines starting with ';' and blank lines are skipped; a header must begin with '[' in its
    // first column, but trailing blanks after ']' are allowed, so "[Main]  " gives the section
    // "Main".
    QStringList lines;
    TextFile::ReadLines(path, lines);
    std::map<QString, TText> texts;
    QString section;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char(';')) || line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.trimmed().endsWith(QLatin1Char(']'))) {
            section = line.trimmed().mid(1).chopped(1);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line with no '=' (index -1), or one whose '=' comes first (empty key), is not a text.
        if (equals <= 0)
            continue;
        // Only the key is trimmed; the value is everything after the first '=', so "a=b=c" stores
        // "b=c" with its blanks. A later line with the same lower-cased section and key replaces
        // the earlier one, and lines before any header go under an empty section.
        const QString key = line.left(equals).trimmed();
        texts[section.toLower() + QLatin1Char('/') + key.toLower()] = {section, key, line.mid(equals + 1)};
    }
    return texts;
}

// The file's own form with the section in front, e.g. {"Main", "sAckResetEncoder", "Radera?"}
// gives "[Main] sAckResetEncoder=Radera?".
QString Line(const TText& text)
{
    return QStringLiteral("[%1] %2=%3").arg(text.Section, text.Key, text.Value);
}

// What a translation must keep of a text: the %s and %d in their order (they are filled in
// order), the numbered %1... in any order, and the number of line breaks.
QStringList Placeholders(const QString& stored)
{
    QStringList ordered, numbered;
    // Matches %s, %d, or a percent sign followed by a single digit, so "%12" counts as "%1".
    static const QRegularExpression pattern(QStringLiteral(R"(%[sd]|%\d)"));
    for (auto match = pattern.globalMatch(stored); match.hasNext();) {
        const QString found = match.next().captured();
        (found.back().isDigit() ? numbered : ordered) << found;
    }
    // Sorting the numbered ones makes "%2 av %1" and "%1 of %2" compare equal, while %s and %d
    // keep their order. For example, "Fel %d i %s\n%1" gives ["%d", "%s", "%1", "1 \n"].
    numbered.sort();
    return ordered + numbered
           + QStringList{QString::number(stored.count(QStringLiteral("\\n"))) + QStringLiteral(" \\n")};
}

// The texts of a window that do not fit the room their component gives them: labels and buttons
// of one line, and column titles.
QStringList CutOffTexts(QWidget& window)
{
    // Polishing and activating the layout gives the children their final fonts and geometry before
    // any width is measured.
    window.ensurePolished();
    if (window.layout())
        window.layout()->activate();
    QStringList cut;
    const auto check = [&](const QWidget* widget, const QString& text, int need, int room) {
        // Visibility is judged relative to the window, so widgets inside a window that is never
        // shown are still checked, while hidden ones are not.
        if (text.isEmpty() || !widget->isVisibleTo(&window))
            return;
        // The component itself may also not reach out of the window.
        room = std::min(room, window.width() - widget->mapTo(&window, QPoint(0, 0)).x());
        if (need > room)
            cut << QStringLiteral("%1 %2 \"%3\": needs %4 px, has %5")
                       .arg(window.objectName(),
                            widget->objectName().isEmpty() ? widget->parentWidget()->objectName()
                                                           : widget->objectName(),
                            text)
                       .arg(need)
                       .arg(room);
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // Wrapped labels can grow in height instead, and markup renders at a width that differs
        // from the raw string, so such labels are not measured.
        if (label->wordWrap() || label->textFormat() == Qt::RichText || label->text().contains(QLatin1Char('<')))
            continue;
        // The room inside the frame, less the margin on both sides and the indent. A negative
        // indent is clamped to 0.
        check(label, label->text(), label->fontMetrics().horizontalAdvance(label->text()),
              label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent()));
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        QString text = button->text();
        // Removes the '&' mnemonic markers, which are not drawn.
        text.remove(QLatin1Char('&'));
        // A check box needs its size hint, which includes the indicator. Other buttons need the
        // text width plus 8 px for their frame.
        const bool box = qobject_cast<const QCheckBox*>(button) != nullptr;
        check(button, text, box ? button->sizeHint().width() : button->fontMetrics().horizontalAdvance(text) + 8,
              button->width());
    }
    // Only column titles are checked, each against the width of its own section.
    for (const QHeaderView* header : window.findChildren<QHeaderView*>()) {
        if (header->orientation() != Qt::Horizontal)
            continue;
        for (int i = 0; i < header->count(); ++i)
            check(header, header->model()->headerData(i, Qt::Horizontal).toString(),
                  header->fontMetrics().horizontalAdvance(header->model()->headerData(i, Qt::Horizontal).toString()),
                  header->sectionSize(i));
    }
    return cut;
}

// Kiv as the program entry builds it, with its data module, in a program folder.
struct TKivRun {
    // Shared by every part built below and owned here, so it outlives all of them.
    FakeDialogs Dialogs;
    std::unique_ptr<TDataMod> DataMod;
    std::unique_ptr<TDiagManager> Control;
    std::unique_ptr<TMain> Main;

    explicit TKivRun(const QString& folder)
    {
        // The data module is built first, because Main is given it before StartUp runs.
        DataMod = std::make_unique<TDataMod>(folder, Dialogs);
        Control = std::make_unique<TDiagManager>(Dialogs);
        Main = std::make_unique<TMain>(TProgramPaths(folder, QStringLiteral("kiv")), Dialogs);
        Main->DataMod = DataMod.get();
        Main->StartUp(Control.get());
    }
    ~TKivRun()
    {
        // Teardown runs in this order: Main's windows, then the control window, then Main's
        // ShutDown, then Main itself, and the data module last.
        Main->DestroyWindows();
        Control.reset();
        Main->ShutDown();
        Main.reset();
        DataMod.reset();
    }
};

TEST(ShippedLanguageTest, EnglishHasEveryTextKivReadsAndNoOther)
{
    // Kiv runs once in an empty folder and is shut down when the inner scope ends. It leaves
    // DefLang.txt holding the texts it reads with their Swedish defaults.
    QTemporaryDir folder;
    {
        TKivRun kiv(folder.path());
    }
    const std::map<QString, TText> swedish = ReadTexts(folder.filePath(QStringLiteral("DefLang.txt")));
    const std::map<QString, TText> english = ReadTexts(ShippedEnglish);
    // Guards against a vacuous pass when DefLang.txt was not written or read.
    ASSERT_GT(swedish.size(), 100u) << "Kiv filled its default language";

    // Listed in the file's own form, so that a missing text can be pasted in and translated.
    QStringList missing, extra, changed, untranslated;
    for (const auto& [id, text] : swedish) {
        const auto found = english.find(id);
        if (found == english.end()) {
            missing << Line(text);
            continue;
        }
        // Only placeholders and line breaks are compared, not wording, since the English text is
        // expected to differ.
        if (Placeholders(found->second.Value) != Placeholders(text.Value))
            changed << Line(text) + QStringLiteral("  <->  ") + found->second.Value;
    }
    for (const auto& [id, text] : english) {
        if (!swedish.count(id))
            extra << Line(text);
        // Any å, ä or ö, or the value "NoValue", marks a text that was not translated.
        if (text.Value.contains(QRegularExpression(QStringLiteral("[åäöÅÄÖ]")))
            || text.Value == QLatin1String("NoValue"))
            untranslated << Line(text);
    }
    const auto listed = [](const QStringList& lines) { return lines.join(QLatin1Char('\n')).toStdString(); };
    EXPECT_TRUE(missing.isEmpty()) << "texts Kiv reads that English.txt lacks (Swedish defaults):\n" << listed(missing);
    EXPECT_TRUE(extra.isEmpty()) << "texts in English.txt that Kiv never reads:\n" << listed(extra);
    EXPECT_TRUE(changed.isEmpty()) << "texts whose placeholders or line breaks differ from the Swedish:\n"
                                   << listed(changed);
    EXPECT_TRUE(untranslated.isEmpty()) << "texts left in Swedish:\n" << listed(untranslated);
}

TEST(ShippedLanguageTest, FirstStartOffersEnglishKeepsSwedishAndSwitchesWhenChosen)
{
    QTemporaryDir folder;
    // The folder holds only the shipped English file and the list naming it, with no kiv.ini, as
    // on a first start.
    for (const char* name : {"English.txt", "lang.lst"})
        ASSERT_TRUE(
            QFile::copy(ShippedFolder + QLatin1Char('/') + QLatin1String(name), folder.filePath(QLatin1String(name))))
            << name;
    // The shipped bytes are kept so that any line Kiv appends to English.txt can be found
    // afterwards.
    const QByteArray shipped = ReadAll(folder.filePath(QStringLiteral("English.txt")));
    const std::map<QString, TText> english = ReadTexts(ShippedEnglish);
    // The key is looked up in lower case, as ReadTexts stores it.
    const QString options = english.at(QStringLiteral("diagmanager/btnoptions")).Value;

    {
        TKivRun kiv(folder.path());
        QComboBox* languages = kiv.Main->DiagOptions->cbLang;
        ASSERT_EQ(languages->count(), 1);
        EXPECT_EQ(languages->itemText(0), QStringLiteral("English"));
        // With no LangIndex in the settings, nothing is selected and the windows keep their
        // Swedish texts.
        EXPECT_EQ(languages->currentIndex(), -1) << "Swedish stays the default";
        EXPECT_EQ(kiv.Control->btnOptions->text(), QStringLiteral("Inställningar"));

        languages->setCurrentIndex(0); // a pick in the drop-down list
        EXPECT_EQ(kiv.Control->btnOptions->text(), options);
        // Choosing a language is written to the settings at once, which the second run below reads
        // back.
        EXPECT_EQ(kiv.Main->ApplIniFile->ReadLangIndex(), 0);
    }
    {
        TKivRun again(folder.path());
        EXPECT_EQ(again.Control->btnOptions->text(), options) << "chosen for the next start";
    }
    QStringList added;
    // A line of the final file that is not in the shipped bytes was added by Kiv; it is decoded as
    // Windows-1252 only to be readable in the message.
    for (const QByteArray& line : ReadAll(folder.filePath(QStringLiteral("English.txt"))).split('\n'))
        if (!shipped.split('\n').contains(line))
            added << Win1252::Decode(line).trimmed();
    EXPECT_TRUE(added.isEmpty()) << "Kiv found every text it reads in the shipped file and added none, but added:\n"
                                 << added.join(QLatin1Char('\n')).toStdString();
}

TEST(ShippedLanguageTest, WithEnglishChosenNoWindowCutsATextOff)
{
    // "" writes no kiv.ini, so Swedish stays; "0" writes LangIndex=0, which selects the first
    // language in lang.lst, English. Both languages must fit.
    for (const char* language : {"", "0"}) {
        SCOPED_TRACE(*language ? "English" : "Swedish");
        QTemporaryDir folder;
        for (const char* name : {"English.txt", "lang.lst"})
            ASSERT_TRUE(QFile::copy(ShippedFolder + QLatin1Char('/') + QLatin1String(name),
                                    folder.filePath(QLatin1String(name))));
        if (*language)
            WriteAll(folder.filePath(QStringLiteral("kiv.ini")),
                     QByteArray("[Application]\r\nLangIndex=") + language + "\r\n");
        TKivRun kiv(folder.path());
        TMain& main = *kiv.Main;
        QStringList cut;
        // Covers the windows and sub-windows Kiv builds at start-up, each measured in its own
        // coordinates.
        for (QWidget* window : std::initializer_list<QWidget*>{
                 kiv.Control.get(), main.MainWindow.get(), &main.MainWindow->StoredFaultView(), main.DiagOptions.get(),
                 main.DBViewer.get(), &main.DBViewer->ReportRangeFrm(), &main.DBViewer->FaultHistory(),
                 main.TrendFrm.get()})
            cut << CutOffTexts(*window);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
