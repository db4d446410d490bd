/*
 * Builds the modal dialog that shows one stored fault: its operating time, frequency, temperature
 * and description, with the set status bits in the title. The main window creates it with itself
 * as owner and passes each language on through UpdateLanguage. It then calls ShowFault and
 * RunModal. Back and Next go straight to the owner's row buttons with this dialog as caller, so
 * the owner picks the neighbouring row and calls ShowFault again while the dialog stays open. The
 * index row is built but kept hidden.
 */
#include "ui/fStoredFaultView.h"
#include "model/uStoredFaults.h"
#include "platform/TextFormat.h"
#include "ui/fKiv.h"
#include "ui/uFitTexts.h"
#include "ui/uHelp.h"
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {
// Used as the object name and as the language file's section. Inside that section, the same word
// is also the key of the caption format.
const char* const Section = "StoredFaultView";
// The caption until a language pass. ShowFault fills its two %s places with the index text and the
// status codes.
const char* const DefaultCaption = "Index %s, Felstatus: %s";
// The design's columns: titles are right-aligned from 8 to 92 and values start at 100. FitTitles
// puts every title and value back here before fitting them, so a long title from one language does
// not carry over to the next.
constexpr int TitleLeft = 8;
constexpr int TitleWidth = 84;
constexpr int ValueLeft = 100;
constexpr int ValueWidth = 200;
constexpr int MemoWidth = 211;
} // namespace

// Fixed-size and modal, and a child of the main window, so it opens over that window and uses its
// font.
TStoredFaultView::TStoredFaultView(TKIV& owner)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      Owner(owner)
{
    setObjectName(QString::fromLatin1(Section));
    setFont(owner.font());
    setFixedSize(ClientWidth, ClientHeight);
    setModal(true);
    SetHelpContext(this, HelpContext);
    Format = QString::fromUtf8(DefaultCaption);
    setWindowTitle(Format);

    lbIndexTitle = AddLabel("lbIndexTitle", TitleLeft, 12, TitleWidth, Qt::AlignRight);
    lbIndex = AddLabel("lbIndex", ValueLeft, 12, ValueWidth, Qt::AlignLeft);
    lbOpTimeTitle = AddLabel("lbOpTimeTitle", TitleLeft, 32, TitleWidth, Qt::AlignRight);
    lbOpTime = AddLabel("lbOpTime", ValueLeft, 32, ValueWidth, Qt::AlignLeft);
    lbFreqTitle = AddLabel("lbFreqTitle", TitleLeft, 52, TitleWidth, Qt::AlignRight);
    lbFreq = AddLabel("lbFreq", ValueLeft, 52, ValueWidth, Qt::AlignLeft);
    lbTempTitle = AddLabel("lbTempTitle", TitleLeft, 72, TitleWidth, Qt::AlignRight);
    lbTemp = AddLabel("lbTemp", ValueLeft, 72, ValueWidth, Qt::AlignLeft);
    lbFaultStatusTitle = AddLabel("lbFaultStatusTitle", TitleLeft, 92, TitleWidth, Qt::AlignRight);
    // The index row stays hidden and the index shows only in the caption. UpdateLanguage hides it
    // again after setting its title.
    lbIndexTitle->hide();
    lbIndex->hide();

    memoFaultStatus = new QPlainTextEdit(this);
    memoFaultStatus->setObjectName(QStringLiteral("memoFaultStatus"));
    memoFaultStatus->setReadOnly(true);
    memoFaultStatus->setFrameShape(QFrame::NoFrame);
    memoFaultStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoFaultStatus->document()->setDocumentMargin(0);
    // The description is a read-only text box painted in the window's own colour, without frame or
    // margin, so it looks like the labels beside it while it still wraps long text.
    QPalette pal = memoFaultStatus->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    memoFaultStatus->setPalette(pal);
    // Its first line stands level with the description's title; it ends above the separator.
    memoFaultStatus->setGeometry(ValueLeft, 92 + 1, MemoWidth, 288 - 92 - 6);

    auto* bevel1 = new QFrame(this);
    bevel1->setObjectName(QStringLiteral("Bevel1"));
    bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel1->setGeometry(28, 288, 267, 3);

    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(28, 316, 75, 25);
    // Close only accepts, which ends the exec in RunModal.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    btnBack = new QPushButton(this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setGeometry(128, 316, 75, 25);
    // Back and Next are not auto-default, so taking focus never makes either of them the button
    // that Enter presses.
    btnBack->setAutoDefault(false);
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });

    btnNext = new QPushButton(this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setGeometry(218, 316, 75, 25);
    btnNext->setAutoDefault(false);
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
}

QLabel* TStoredFaultView::AddLabel(const char* name, int x, int y, int width, Qt::Alignment align)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    // Every label is 14 pixels high, and vertical centring is added to the caller's horizontal
    // alignment.
    label->setGeometry(x, y, width, 14);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

// Adds the bits from high to low. When 0x20 and 0x10 are both set they give the single code " 30 "
// in place of " 20 " and " 10 ". Example: status 0x35 gives " 30 ", " 04 ", " 01 "; status 0x90
// gives " 80 ", " 10 ".
QString TStoredFaultView::StatusCodes(const TStoredFault& fault)
{
    const uint8_t status = fault.Status;
    TAnotherSemiString codes;
    if (status & 0x80)
        codes.Add(QStringLiteral(" 80 "));
    if (status & 0x40)
        codes.Add(QStringLiteral(" 40 "));
    if ((status & 0x30) == 0x30) {
        codes.Add(QStringLiteral(" 30 "));
    } else {
        if (status & 0x20)
            codes.Add(QStringLiteral(" 20 "));
        if (status & 0x10)
            codes.Add(QStringLiteral(" 10 "));
    }
    if (status & 0x08)
        codes.Add(QStringLiteral(" 08 "));
    if (status & 0x04)
        codes.Add(QStringLiteral(" 04 "));
    if (status & 0x02)
        codes.Add(QStringLiteral(" 02 "));
    if (status & 0x01)
        codes.Add(QStringLiteral(" 01 "));
    return codes.GetText();
}

void TStoredFaultView::ShowFault(const TStoredFault& fault)
{
    // Only the address is kept, so CurrentFault points at the caller's fault and is valid only
    // while that object lives.
    Current = &fault;
    setWindowTitle(FormatTexts(Format, {fault.IndexAsText(), StatusCodes(fault)}));
    lbIndex->setText(fault.IndexAsText());
    lbOpTime->setText(fault.OpTimeAsText() + QStringLiteral(" h"));
    memoFaultStatus->setPlainText(fault.StatusDescription());
    lbFreq->setText(fault.FreqAsText() + QStringLiteral(" Hz"));
    lbTemp->setText(fault.TempAsText() + QStringLiteral(" °C"));
}

void TStoredFaultView::RunModal()
{
    // Centres the dialog on the primary screen's free area; with no primary screen it opens where
    // it already is. exec blocks until Close or the window's close button ends it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    exec();
}

void TStoredFaultView::UpdateLanguage(TLangIniFile* langFile)
{
    langFile->SetSection(QString::fromLatin1(Section));
    const QString defaultCaption = QString::fromUtf8(DefaultCaption);
    // The format is read from the key that shares the section's name. The window title below gets
    // the same text with its placeholders unfilled until the next ShowFault.
    Format = langFile->ReadText(QString::fromLatin1(Section), defaultCaption);
    lbIndexTitle->setText(langFile->ReadText(QStringLiteral("lbIndexTitle"), QStringLiteral("Index:")));
    lbIndexTitle->hide();
    lbIndex->hide();
    lbOpTimeTitle->setText(langFile->ReadText(QStringLiteral("lbOpTimeTitle"), QStringLiteral("Drifttid:")));
    lbFaultStatusTitle->setText(
        langFile->ReadText(QStringLiteral("lbFaultStatusTitle"), QStringLiteral("Beskrivning:")));
    lbFreqTitle->setText(langFile->ReadText(QStringLiteral("lbFreqTitle"), QStringLiteral("Frekvens:")));
    lbTempTitle->setText(langFile->ReadText(QStringLiteral("lbTempTitle"), QStringLiteral("Temperatur:")));
    btnClose->setText(langFile->ReadText(QStringLiteral("btnClose"), QStringLiteral("&Stäng")));
    btnBack->setText(langFile->ReadText(QStringLiteral("btnBack"), QStringLiteral("&Föregående")));
    btnNext->setText(langFile->ReadText(QStringLiteral("btnNext"), QStringLiteral("&Nästa")));
    setWindowTitle(langFile->ReadText(QString::fromLatin1(Section), defaultCaption));
    // Runs after every title has its new text, since the fit measures those texts.
    FitTitles();
}

void TStoredFaultView::FitTitles()
{
    // The two lists pair up by position: each title's value sits at the same index, with the
    // description box as the value of the last title.
    const std::vector<QLabel*> titles{lbIndexTitle, lbOpTimeTitle, lbFreqTitle, lbTempTitle, lbFaultStatusTitle};
    const std::vector<QWidget*> values{lbIndex, lbOpTime, lbFreq, lbTemp, memoFaultStatus};
    // Each language starts again from the design's places.
    for (QLabel* title : titles)
        title->setGeometry(TitleLeft, title->y(), TitleWidth, title->height());
    for (QWidget* value : values)
        value->setGeometry(ValueLeft, value->y(), value == memoFaultStatus ? MemoWidth : ValueWidth, value->height());
    FitTitleColumn(titles, values, 4);
}

void TStoredFaultView::btnBackClick()
{
    // Back steps through the owner's down button and Next through its up button. Passing this
    // dialog as caller makes the owner show the newly selected row's fault here.
    Owner.btnDownClick(this);
}

void TStoredFaultView::btnNextClick()
{
    Owner.btnUpClick(this);
}
