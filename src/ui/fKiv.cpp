/*
 * Builds the Kiv diagnostics window and keeps its layout fitted to whatever texts it shows. The
 * fault table is a header view plus five list widgets laid over Panel1, one list per column, kept
 * in line by HeaderControl1SectionResize and sized by AutoSizeColumns. After texts change,
 * FitTexts first restores every widget in DesignPlaces to its recorded design geometry and then
 * widens titles, buttons and the table. FormResize then places the header and lists inside Panel1,
 * and AutoSizeColumns divides the header among the columns. The Selecting and Aligning flags stop
 * the signals raised by the code's own selection and section changes from re-entering it. Reading,
 * repeating, the trend and the browser address come through Actions callbacks, each called only
 * when set. Observers can drive widgets by object name, and an unknown name throws Exception.
 */
#include "ui/fKiv.h"
#include "ui/uWindowPlacement.h"
#include "model/uEncoderModel.h"
#include "model/uStoredFaults.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "ui/fStoredFaultView.h"
#include "settings/uApplIniFile.h"
#include "ui/uFitTexts.h"
#include "ui/uHelp.h"
#include "ui/uKivResources.h"
#include "ui/uKivWebBrowser.h"
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QUrl>
#include <algorithm>

namespace {

// RowHeight is forced onto every list row by TFixedRowDelegate; FormResize also subtracts
// HeaderHeight from Panel1's height to get the height of the lists below the header.
constexpr int RowHeight = 13;
constexpr int HeaderHeight = 17;
// These two widths add up in PanelBorder() to 2, the inset of the header and lists inside Panel1's
// frame; with Panel1 at x 10 and width 357, the header lands at x 12 with width 353.
constexpr int PanelBorderWidth = 1;
constexpr int PanelBevelWidth = 1;
// The header draws its titles with a margin on each side; less room than this cuts them.
constexpr int MinColumnPadding = 10;

// Object names of the five lists in column order, index column first; ListNamed finds a list only
// through these names, and Lists[0] is the list whose current row counts as the selected row.
const char* const ListNames[5] = {"lstbIndex", "lstbOpTime", "lstbFaultStatus", "lstbFreq", "lstbTemp"};

// Rows as tall as the design's, so the thirteen faults of a full ring fit without scrolling.
class TFixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the base delegate's width and replaces only the height, so every row is exactly
    // RowHeight tall whatever the font asks for.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), RowHeight};
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

TKivProgressBar::TKivProgressBar(QWidget* parent) : QProgressBar(parent)
{
    // The bar starts hidden-text, ranged 0 to 100 and empty; SetMin and SetMax can change the
    // range later.
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
}

void TKivProgressBar::SetMin(int value)
{
    setMinimum(value);
}

void TKivProgressBar::SetMax(int value)
{
    setMaximum(value);
}

// Out-of-range positions are clamped rather than rejected: with range 0 to 100, 130 shows as 100
// and -5 as 0. repaint() draws at once instead of waiting for the event loop, so the bar moves
// even while a long operation keeps that loop busy.
void TKivProgressBar::SetPosition(int value)
{
    setValue(std::clamp(value, minimum(), maximum()));
    if (isVisible())
        repaint();
}

// Step is the amount StepIt adds on each call.
void TKivProgressBar::SetStep(int value)
{
    Step = value;
}

void TKivProgressBar::SetSegmented(bool segmented)
{
    Segmented = segmented;
}

int TKivProgressBar::GetPosition() const
{
    return value();
}

int TKivProgressBar::GetMax() const
{
    return maximum();
}

// StepIt wraps to the minimum instead of stopping at the maximum: with range 0 to 100 and step 30,
// a position of 90 gives 120, which is past 100, so the bar restarts at 0.
void TKivProgressBar::StepIt()
{
    int next = value() + Step;
    if (next > maximum())
        next = minimum();
    SetPosition(next);
}

// ---------------------------------------------------------------------------------------------

TKIV::TKIV(TDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Dialogs(dialogs)
{
    // Runs before CreateComponents, which loads the logo and arrow images from resource paths.
    EnsureKivResources();
    setObjectName(QStringLiteral("KIV"));
    setWindowTitle(QStringLiteral("Kiv"));
    setFont(FormFont());
    // The size is fixed, so the only resizes come from the code itself; resizeEvent still relays
    // them to FormResize.
    setFixedSize(ClientWidth, ClientHeight);
    move(520, 224);
    SetHelpContext(this, HelpContext);
    CreateComponents();
    // The design geometry of each fitted label is recorded once, right after creation. FitTexts
    // restores these rectangles before measuring, so repeated language passes start from the same
    // layout instead of growing on top of an earlier fit. Label throws if a name is missing.
    for (const char* name : {"lbPartNumTitle",     "lbPartNum",     "lbSerialNumTitle",     "lbSerialNum",
                             "lbSoftVerTitle",     "lbSoftVer",     "lbHardVerTitle",       "lbHardVer",
                             "lbUnitsPerRevTitle", "lbUnitsPerRev", "lbTitleOperatingTime", "lbOperatingTime",
                             "lbTitleFreq",        "lbFreq",        "lbTitleTemp",          "lbTemp",
                             "lbTitleMaxTemp",     "lbMaxTemp",     "lbTitleMinTemp",       "lbMinTemp",
                             "lbStoredFaults"})
        DesignPlaces.insert(Label(name), Label(name)->geometry());
    // Buttons and Panel1 are recorded as well, because FitTexts both widens and moves them.
    for (QWidget* widget : std::initializer_list<QWidget*>{btnOpen, btnSingleUpdate, btnUp, btnDown, Panel1})
        DesignPlaces.insert(widget, widget->geometry());
    // The viewer is built only after all components exist, and the destructor deletes it
    // explicitly.
    FaultView = new TStoredFaultView(*this);
    // The lists were created without a position; this first FormResize sets their place under the
    // header and selects row 0, since each list already holds its placeholder row.
    FormResize();
}

TKIV::~TKIV()
{
    // The viewer is removed before the placement is saved, and the placement is saved only when
    // Settings has been set.
    delete FaultView;
    FaultView = nullptr;
    if (Settings)
        SaveFormPlacement(*Settings, this);
}

QLabel* TKIV::AddLabel(QWidget* parent, const char* name, const QRect& rect, Qt::Alignment align)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    // Vertical centring is always added, so callers pass only the horizontal alignment.
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

void TKIV::CreateComponents()
{
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment left = Qt::AlignLeft;

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setGeometry(0, 0, 513, 113);

    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/kiv-logo.png")));
    Image1->setGeometry(81, 18, 324, 46);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    // Mouse tracking plus the event filter let eventFilter see moves and clicks on the logo, which
    // then behaves like a link.
    Image1->setMouseTracking(true);
    Image1->installEventFilter(this);

    lbKivText = AddLabel(Panel2, "lbKivText", {18, 78, 479, 23}, Qt::AlignHCenter);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(21);
    titleFont.setBold(true);
    lbKivText->setFont(titleFont);
    lbKivText->setText(QStringLiteral("Kiv"));

    grpbDignosticData = new QGroupBox(this);
    grpbDignosticData->setObjectName(QStringLiteral("grpbDignosticData"));
    grpbDignosticData->setGeometry(0, 113, 513, 365);
    QWidget* g = grpbDignosticData;

    // Identity: titles end at 113, values start at 120, left of the vertical line at 234.
    lbPartNumTitle = AddLabel(g, "lbPartNumTitle", {4, 20, 109, 14}, right);
    lbPartNum = AddLabel(g, "lbPartNum", {120, 20, 110, 14}, left);
    lbSerialNumTitle = AddLabel(g, "lbSerialNumTitle", {4, 36, 109, 14}, right);
    lbSerialNum = AddLabel(g, "lbSerialNum", {120, 36, 110, 14}, left);
    lbSoftVerTitle = AddLabel(g, "lbSoftVerTitle", {4, 52, 109, 14}, right);
    lbSoftVer = AddLabel(g, "lbSoftVer", {120, 52, 110, 14}, left);
    lbHardVerTitle = AddLabel(g, "lbHardVerTitle", {4, 68, 109, 14}, right);
    lbHardVer = AddLabel(g, "lbHardVer", {120, 68, 110, 14}, left);
    lbUnitsPerRevTitle = AddLabel(g, "lbUnitsPerRevTitle", {4, 84, 109, 14}, right);
    lbUnitsPerRev = AddLabel(g, "lbUnitsPerRev", {120, 84, 110, 14}, left);
    // Identity values read "-" until ShowIdentityValue puts a reading there.
    for (QLabel* value : {lbPartNum, lbSerialNum, lbSoftVer, lbHardVer, lbUnitsPerRev})
        value->setText(QStringLiteral("-"));

    auto* bevel1 = new QFrame(g);
    bevel1->setObjectName(QStringLiteral("Bevel1"));
    bevel1->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    bevel1->setGeometry(233, 24, 3, 76);

    // Live values: titles end at 353, values start at 362.
    AddLabel(g, "lbTitleOperatingTime", {238, 52, 115, 14}, right);
    AddLabel(g, "lbOperatingTime", {362, 52, 145, 14}, left)->setText(QStringLiteral("-"));
    AddLabel(g, "lbTitleFreq", {238, 68, 115, 14}, right);
    AddLabel(g, "lbFreq", {362, 68, 145, 14}, left)->setText(QStringLiteral("-"));
    AddLabel(g, "lbTitleTemp", {238, 84, 115, 14}, right);
    AddLabel(g, "lbTemp", {362, 84, 145, 14}, left)->setText(QStringLiteral("-"));

    auto* bevel2 = new QFrame(g);
    bevel2->setObjectName(QStringLiteral("Bevel2"));
    bevel2->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel2->setGeometry(24, 111, 458, 3);

    // Values of the diagnostic block: titles end at 297, values start at 306.
    AddLabel(g, "lbTitleMaxTemp", {120, 124, 177, 14}, right);
    AddLabel(g, "lbMaxTemp", {306, 124, 90, 14}, left);
    AddLabel(g, "lbTitleMinTemp", {120, 138, 177, 14}, right);
    AddLabel(g, "lbMinTemp", {306, 138, 90, 14}, left);
    // These labels are created hidden, but they still exist, so name lookups through Component
    // find them.
    AddLabel(g, "lbTitleOpTime", {380, 120, 62, 14}, right)->hide();
    AddLabel(g, "lbOpTime", {446, 120, 62, 14}, left)->hide();
    AddLabel(g, "lbTitleNumOfFaults", {372, 136, 62, 14}, right)->hide();
    AddLabel(g, "lbNumOfFaults", {438, 136, 70, 14}, left)->hide();

    AddLabel(g, "lbStoredFaults", {10, 141, 105, 14}, left);

    Panel1 = new QFrame(g);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel1->setLineWidth(PanelBorderWidth);
    Panel1->setGeometry(10, 156, 357, 195);

    // The header and the lists lie over Panel1, in its parent's coordinates.
    HeaderControl1 = new QHeaderView(Qt::Horizontal, g);
    HeaderControl1->setObjectName(QStringLiteral("HeaderControl1"));
    // A model with no rows and five columns, used only to carry the header titles.
    HeaderModel = new QStandardItemModel(0, 5, HeaderControl1);
    HeaderControl1->setModel(HeaderModel);
    HeaderControl1->setSectionsClickable(false);
    HeaderControl1->setHighlightSections(false);
    HeaderControl1->setDefaultAlignment(Qt::AlignCenter);
    // A zero minimum lets HeaderControl1SectionResize shrink the last section to 0 when the first
    // four fill the whole header.
    HeaderControl1->setMinimumSectionSize(0);
    HeaderControl1->setSectionResizeMode(QHeaderView::Interactive);
    HeaderControl1->setStretchLastSection(false);
    HeaderControl1->setMouseTracking(true); // hot tracking
    HeaderControl1->setFixedHeight(HeaderHeight);
    SetHelpContext(HeaderControl1, HeaderHelpContext);
    // Until the first language pass the header holds the usual titles and the lists the widest
    // values a fault can have, so the first automatic sizing leaves room for every real row.
    const QString titles[5] = {QStringLiteral("Index"), QStringLiteral("Drifttid"), QStringLiteral("Felstatus"),
                               QStringLiteral("Frekvens"), QStringLiteral("Temperatur")};
    const QString widest[5] = {QStringLiteral("65534"), QStringLiteral("16777215"), QStringLiteral("FF"),
                               QStringLiteral("127500"), QStringLiteral("-128")};
    // The design widths only apply until the first AutoSizeColumns, which derives widths from the
    // texts.
    const int designWidths[5] = {69, 67, 67, 67, 67};
    for (int i = 0; i < 5; ++i) {
        HeaderModel->setHeaderData(i, Qt::Horizontal, titles[i]);
        HeaderControl1->resizeSection(i, designWidths[i]);
    }
    HeaderControl1->show();

    for (int i = 0; i < 5; ++i) {
        auto* list = new QListWidget(g);
        list->setObjectName(QString::fromLatin1(ListNames[i]));
        list->setFrameShape(QFrame::NoFrame);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setUniformItemSizes(true);
        list->setItemDelegate(new TFixedRowDelegate(list));
        // Windows list boxes show their selection also without focus; the five columns must
        // show the one selected row together.
        QPalette pal = list->palette();
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
        list->setPalette(pal);
        // The widest possible value of each column stays in the list until something clears it.
        list->addItem(widest[i]);
        SetHelpContext(list, TableHelpContext);
        // Any change of row in any column is spread to the other four by lstbClick; a double click
        // on any column opens that row's fault.
        connect(list, &QListWidget::currentRowChanged, this, [this, list](int) { lstbClick(list); });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, list](QListWidgetItem*) { lstbFaultStatusDblClick(list); });
        Lists[i] = list;
    }
    // HeaderControl1SectionResize and AutoSizeColumns call resizeSection themselves, which emits
    // this signal again; Aligning stops that re-entry, so only a user dragging a section divider
    // realigns the lists from here.
    connect(HeaderControl1, &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (!Aligning)
            HeaderControl1SectionResize();
    });

    btnOpen = new QPushButton(g);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setGeometry(402, 196, 75, 25);
    // Open and single update go through RunButton, so Actions.RunButton can wrap them when it is
    // set.
    connect(btnOpen, &QPushButton::clicked, this, [this] { RunButton([this] { btnOpenClick(); }); });

    btnUp = new QPushButton(g);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setGeometry(412, 240, 25, 25);
    btnUp->setIcon(QIcon(QStringLiteral(":/images/arrow-up.png")));
    // The button passes itself as caller, so btnUpClick only moves the selection and does not
    // refresh the viewer; the same holds for btnDown.
    connect(btnUp, &QPushButton::clicked, this, [this] { btnUpClick(btnUp); });

    btnDown = new QPushButton(g);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setGeometry(444, 240, 25, 25);
    btnDown->setIcon(QIcon(QStringLiteral(":/images/arrow-down.png")));
    connect(btnDown, &QPushButton::clicked, this, [this] { btnDownClick(btnDown); });

    btnSingleUpdate = new QPushButton(g);
    btnSingleUpdate->setObjectName(QStringLiteral("btnSingleUpdate"));
    btnSingleUpdate->setGeometry(402, 284, 75, 25);
    connect(btnSingleUpdate, &QPushButton::clicked, this, [this] { RunButton([this] { btnSingleUpdateClick(); }); });

    btnTrend = new QPushButton(g);
    btnTrend->setObjectName(QStringLiteral("btnTrend"));
    btnTrend->setGeometry(402, 318, 75, 25);
    connect(btnTrend, &QPushButton::clicked, this, [this] { btnTrendClick(); });

    kivStatusBar = new QStatusBar(this);
    kivStatusBar->setObjectName(QStringLiteral("kivStatusBar"));
    kivStatusBar->setSizeGripEnabled(false);
    // The window is a plain QWidget rather than a main window, so the status bar is placed by hand
    // along the bottom edge.
    kivStatusBar->setGeometry(0, ClientHeight - 23, ClientWidth, 23);
    // A width of 0 marks the panel that stretches over the remaining width.
    const int panelWidths[StatusPanelCount] = {150, 214, 0};
    for (int i = 0; i < StatusPanelCount; ++i) {
        auto* panel = new QLabel(kivStatusBar);
        panel->setObjectName(QStringLiteral("kivStatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (panelWidths[i] > 0) {
            panel->setFixedWidth(panelWidths[i]);
            kivStatusBar->addWidget(panel);
        } else {
            kivStatusBar->addWidget(panel, 1); // the last panel takes the rest
        }
        StatusPanels[i] = panel;
    }

    kivProgressBar = new TKivProgressBar(this);
    kivProgressBar->setObjectName(QStringLiteral("kivProgressBar"));
    kivProgressBar->setGeometry(368, 485, 143, 15);
    // raise() puts the bar above the status bar, which was created earlier and overlaps it at the
    // bottom; it stays hidden until some other code shows it.
    kivProgressBar->raise();
    kivProgressBar->hide();
}

int TKIV::PanelBorder() const
{
    return PanelBorderWidth + PanelBevelWidth;
}

// --- identity ---------------------------------------------------------------------------------

void TKIV::ShowIdentityValue(QLabel* title, QLabel* value, const QString& text)
{
    title->setEnabled(true);
    value->setEnabled(true);
    QPalette pal = value->palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    value->setPalette(pal);
    value->setText(text);
}

void TKIV::ShowPartNumber(int32_t number, bool newFormat)
{
    ShowIdentityValue(lbPartNumTitle, lbPartNum, TEncoderModel::PartNumberText(number, newFormat));
}

void TKIV::ShowSerialNumber(int32_t number)
{
    ShowIdentityValue(lbSerialNumTitle, lbSerialNum, QString::number(number));
}

void TKIV::ShowSoftwareVersion(uint8_t version)
{
    ShowIdentityValue(lbSoftVerTitle, lbSoftVer, TEncoderModel::VersionText(version));
}

void TKIV::ShowHardwareVersion(uint8_t version)
{
    ShowIdentityValue(lbHardVerTitle, lbHardVer, TEncoderModel::VersionText(version));
}

void TKIV::ShowUnitsPerRevolution(int32_t number)
{
    ShowIdentityValue(lbUnitsPerRevTitle, lbUnitsPerRev, TEncoderModel::UnitsPerRevText(number));
}

// --- language ---------------------------------------------------------------------------------

void TKIV::UpdateLanguage(TLangIniFile* langFile)
{
    // The viewer reads its own texts first; the window then switches the language file to its
    // section KIV, and each ReadText pairs a key with the text used when the key is absent.
    FaultView->UpdateLanguage(langFile);

    langFile->SetSection(QStringLiteral("KIV"));
    setWindowTitle(langFile->ReadText(QStringLiteral("KIV"), QStringLiteral("Kiv")));
    btnOpen->setText(langFile->ReadText(QStringLiteral("btnOpen"), QStringLiteral("Öppna")));
    btnSingleUpdate->setText(langFile->ReadText(QStringLiteral("btnSingleUpdate"), QStringLiteral("Uppdatera")));
    btnTrend->setText(langFile->ReadText(QStringLiteral("btnTrend"), QStringLiteral("Trend")));
    grpbDignosticData->setTitle(langFile->ReadText(QStringLiteral("grpbDignosticData"), QStringLiteral("Kivdata")));
    lbKivText->setText(langFile->ReadText(QStringLiteral("lbKivText"), QStringLiteral("Kiv")));
    lbPartNumTitle->setText(langFile->ReadText(QStringLiteral("lbPartNumTitle"), QStringLiteral("Artikelnummer:")));
    lbSerialNumTitle->setText(langFile->ReadText(QStringLiteral("lbSerialNumTitle"), QStringLiteral("Serienummer:")));
    lbSoftVerTitle->setText(langFile->ReadText(QStringLiteral("lbSoftVerTitle"), QStringLiteral("Mjukvaruversion:")));
    lbHardVerTitle->setText(langFile->ReadText(QStringLiteral("lbHardVerTitle"), QStringLiteral("Hårdvaruversion:")));
    lbUnitsPerRevTitle->setText(langFile->ReadText(QStringLiteral("lbUnitsPerRevTitle"), QStringLiteral("Delning:")));

    // A language pass resets the identity values to "-" and greys them out until a new reading
    // calls ShowIdentityValue.
    for (QLabel* value : {lbHardVer, lbPartNum, lbSerialNum, lbSoftVer, lbUnitsPerRev})
        value->setText(QStringLiteral("-"));
    for (QLabel* label : {lbPartNumTitle, lbPartNum, lbSerialNumTitle, lbSerialNum, lbSoftVerTitle, lbSoftVer,
                          lbHardVerTitle, lbHardVer, lbUnitsPerRevTitle, lbUnitsPerRev})
        label->setEnabled(false);

    // The current position serves as the default placement; the state code is 2 for maximized, 1
    // for minimized and 0 otherwise.
    if (Settings) {
        const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
        RestoreFormPlacement(*Settings, this, x(), y(), -1, -1, state);
    }
    // The order matters: FitTexts sets Panel1's width, FormResize fits the header into Panel1, and
    // AutoSizeColumns divides that header width. Any other order sizes the columns against a stale
    // header width.
    FitTexts();
    FormResize();
    AutoSizeColumns();
    show();
}

// The same three layout steps as UpdateLanguage, without reading texts or showing the window.
void TKIV::LanguagePassEnded()
{
    FitTexts();
    FormResize();
    AutoSizeColumns();
}

QLabel* TKIV::Label(const char* name) const
{
    // Throws when no such component exists (Component throws) and also when the component is not a
    // label.
    auto* label = qobject_cast<QLabel*>(Component(QString::fromLatin1(name)));
    if (!label)
        throw Exception(QStringLiteral("The main window has no label %1").arg(QString::fromLatin1(name)));
    return label;
}

void TKIV::FitTexts()
{
    for (auto it = DesignPlaces.cbegin(); it != DesignPlaces.cend(); ++it)
        it.key()->setGeometry(it.value());

    // The stored-faults heading only ever grows from its design width, never shrinks below it.
    QLabel* storedFaults = Label("lbStoredFaults");
    storedFaults->resize(std::max(storedFaults->width(), TextWidth(storedFaults)), storedFaults->height());

    // Identity titles may use the group box up to its edge; the live titles end at the vertical
    // line; the block's titles stand right of the fault table's heading.
    FitTitleColumn({lbPartNumTitle, lbSerialNumTitle, lbSoftVerTitle, lbHardVerTitle, lbUnitsPerRevTitle},
                   {lbPartNum, lbSerialNum, lbSoftVer, lbHardVer, lbUnitsPerRev}, 4);
    // The live titles may reach just right of the vertical line: the line at x 233 with width 3
    // ends at 235, so the limit is 238, its design left edge.
    const QWidget* bevel1 = Component(QStringLiteral("Bevel1"));
    FitTitleColumn({Label("lbTitleOperatingTime"), Label("lbTitleFreq"), Label("lbTitleTemp")},
                   {Label("lbOperatingTime"), Label("lbFreq"), Label("lbTemp")}, bevel1->geometry().right() + 3);
    // The diagnostic block's titles start 8 pixels right of the stored-faults heading's text, so a
    // longer heading pushes them right.
    FitTitleColumn({Label("lbTitleMaxTemp"), Label("lbTitleMinTemp")}, {Label("lbMaxTemp"), Label("lbMinTemp")},
                   storedFaults->geometry().left() + TextWidth(storedFaults) + 8);

    // Buttons grow about their middle.
    for (QPushButton* button : {btnOpen, btnSingleUpdate}) {
        // The design centre is kept: btnOpen's design rectangle 402 to 476 has centre 439, so a
        // size hint of 91 gives width 91 at x 439 - 45 = 394.
        const QRect design = DesignPlaces.value(button);
        const int width = std::max(design.width(), button->sizeHint().width());
        button->setGeometry(design.center().x() - width / 2, design.y(), width, design.height());
    }

    // Column titles wider than the table was drawn for widen it into the room beside it; the
    // buttons move right as far as the window lets them.
    const std::initializer_list<QPushButton*> buttons{btnOpen, btnSingleUpdate, btnUp, btnDown};
    // buttonsLeft and buttonsRight span the four buttons. The shift closes the gap to wantedRight
    // plus 8 pixels, but it keeps 6 pixels to the group box's right edge. In design terms the
    // buttons span 402 to 476 in a box 513 wide, so at most 31 pixels: wantedRight 420 shifts 26,
    // and 450 shifts only 31.
    int buttonsLeft = grpbDignosticData->width();
    int buttonsRight = 0;
    for (const QPushButton* button : buttons) {
        buttonsLeft = std::min(buttonsLeft, button->x());
        buttonsRight = std::max(buttonsRight, button->geometry().right());
    }
    const QRect table = DesignPlaces.value(Panel1);
    const int wantedRight = table.left() + TableWidthNeeded();
    const int shift =
        std::clamp(wantedRight + 8 - buttonsLeft, 0, std::max(0, grpbDignosticData->width() - 6 - buttonsRight));
    for (QPushButton* button : buttons)
        button->move(button->x() + shift, button->y());
    // The table stops 8 pixels before the shifted buttons when it cannot have all the width it
    // wants, and it never becomes narrower than its design width.
    const int right = std::min(wantedRight, buttonsLeft + shift - 8);
    Panel1->setGeometry(table.left(), table.top(), std::max(table.width(), right - table.left()), table.height());
}

// Two panel borders plus, for each column, the wider of its title and its widest item and 15
// pixels of padding.
int TKIV::TableWidthNeeded() const
{
    const QFontMetrics metrics(HeaderControl1->font());
    int width = 2 * PanelBorder();
    for (int i = 0; i < 5; ++i)
        width += std::max(metrics.horizontalAdvance(HeaderModel->headerData(i, Qt::Horizontal).toString()),
                          MaxItemWidth(Lists[i]))
                 + 15;
    return width;
}

// --- the fault table --------------------------------------------------------------------------

void TKIV::FormResize()
{
    const int b = PanelBorder();
    HeaderControl1->setGeometry(Panel1->x() + b, Panel1->y() + b, Panel1->width() - 2 * b, HeaderHeight);
    const int listTop = HeaderControl1->y() + HeaderControl1->height();
    // With the design values, 195 - 17 - 2 * 2 leaves 174 pixels, room for thirteen rows of 13.
    const int listHeight = Panel1->height() - HeaderControl1->height() - 2 * b;
    // Only the vertical extent is set here; the x and width of each list come from
    // HeaderControl1SectionResize.
    for (QListWidget* list : Lists)
        list->setGeometry(list->x(), listTop, list->width(), listHeight);
    HeaderControl1SectionResize();
    // Each call selects row 0 again whenever the lists are not empty.
    if (Lists[0]->count() > 0) {
        Lists[0]->setCurrentRow(0);
        lstbClick(Lists[0]);
    }
}

void TKIV::HeaderControl1SectionResize()
{
    // Aligning is set because resizeSection below emits sectionResized.
    Aligning = true;
    int left = HeaderControl1->x();
    // Lists 0 to 3 follow their sections from the header's left edge; the last section takes
    // whatever header width remains, clamped at 0. A header 353 wide with sections of 69 and three
    // of 67 leaves 83 for the last.
    for (int i = 0; i < 4; ++i) {
        const int width = HeaderControl1->sectionSize(i);
        Lists[i]->setGeometry(left, Lists[i]->y(), width, Lists[i]->height());
        left += width;
    }
    int rest = HeaderControl1->width();
    for (int i = 0; i < 4; ++i)
        rest -= HeaderControl1->sectionSize(i);
    rest = std::max(rest, 0);
    HeaderControl1->resizeSection(4, rest);
    Lists[4]->setGeometry(left, Lists[4]->y(), rest, Lists[4]->height());
    Aligning = false;
}

int TKIV::MaxItemWidth(const QListWidget* list) const
{
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int row = 0; row < list->count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(list->item(row)->text()));
    return widest;
}

void TKIV::AutoSizeColumns()
{
    const QFontMetrics metrics(HeaderControl1->font());
    int textWidths[5];
    int sum = 0;
    for (int i = 0; i < 5; ++i) {
        textWidths[i] = metrics.horizontalAdvance(HeaderModel->headerData(i, Qt::Horizontal).toString());
        sum += textWidths[i] + 15;
    }
    // Spare width is shared equally; integer division drops the remainder, and each column gets at
    // least 15 pixels. The check then limits the padding so the table fits, but never below
    // MinColumnPadding. Width 353, titles 250 in all: sum 325, extra 28 / 5 = 5 plus 15 = 20. With
    // content 260, 260 + 100 > 353, so extra becomes max(10, 93 / 5) = 18.
    int extra = (HeaderControl1->width() - sum) / 5;
    if (extra < 0)
        extra = 0;
    extra += 15;
    // Where even the table's room beside it is not enough, the titles keep less space around them
    // rather than the last one being cut.
    int content = 0;
    for (int i = 0; i < 5; ++i)
        content += std::max(textWidths[i], MaxItemWidth(Lists[i]));
    if (content + 5 * extra > HeaderControl1->width())
        extra = std::max(MinColumnPadding, (HeaderControl1->width() - content) / 5);
    Aligning = true;
    for (int i = 0; i < 5; ++i)
        HeaderControl1->resizeSection(i, std::max(textWidths[i], MaxItemWidth(Lists[i])) + extra);
    Aligning = false;
    // The sections set here can add up to more or less than the header; this call gives the last
    // section the exact remainder and moves the lists.
    HeaderControl1SectionResize();
}

int TKIV::SelectedRow() const
{
    // Lists[0] stands for the whole table; -1 means no row is selected.
    return Lists[0]->currentRow();
}

void TKIV::lstbClick(QListWidget* sender)
{
    // setCurrentRow on the other lists emits currentRowChanged, which calls back here; Selecting
    // stops that recursion. A list shorter than the chosen row loses its selection instead of
    // picking another row.
    if (Selecting)
        return;
    Selecting = true;
    const int row = sender->currentRow();
    for (QListWidget* list : Lists) {
        if (row >= 0 && row < list->count())
            list->setCurrentRow(row);
        else
            list->setCurrentRow(-1);
    }
    Selecting = false;
    update();
}

void TKIV::lstbFaultStatusDblClick(QListWidget* sender)
{
    // The row is synchronised first so that btnOpenClick reads the row that was double-clicked.
    lstbClick(sender);
    btnOpenClick();
}

void TKIV::btnSingleUpdateClick()
{
    // Identity is read before diagnostics, and lbMaxTemp is enabled before the diagnostics fill
    // it. The beep sounds even when neither callback is set.
    if (Actions.ReadIdentity)
        Actions.ReadIdentity();
    QWidget* maxTemp = Component(QStringLiteral("lbMaxTemp"));
    if (!maxTemp->isEnabled())
        maxTemp->setEnabled(true);
    if (Actions.ReadDiagnostics)
        Actions.ReadDiagnostics();
    Dialogs.Beep();
}

void TKIV::btnUpClick(QObject* caller)
{
    // Moves one row up, and nothing happens at row 0; the viewer is refreshed only when the viewer
    // itself asked for the move.
    if (Lists[0]->currentRow() > 0) {
        Lists[0]->setCurrentRow(Lists[0]->currentRow() - 1);
        lstbClick(Lists[0]);
    }
    if (caller == FaultView)
        ShowSelectedFaultInViewer();
}

void TKIV::btnDownClick(QObject* caller)
{
    // The lower bound is the last row of Lists[0]; at that row the selection stays where it is.
    if (Lists[0]->currentRow() < Lists[0]->count() - 1) {
        Lists[0]->setCurrentRow(Lists[0]->currentRow() + 1);
        lstbClick(Lists[0]);
    }
    if (caller == FaultView)
        ShowSelectedFaultInViewer();
}

void TKIV::ShowSelectedFaultInViewer()
{
    if (!StoredFaults)
        return;
    // Fault returns null for a row without a fault, such as -1, and then the viewer keeps what it
    // showed before.
    if (const TStoredFault* fault = StoredFaults->Fault(SelectedRow()))
        FaultView->ShowFault(*fault);
}

void TKIV::btnOpenClick()
{
    if (!StoredFaults || StoredFaults->Count() == 0)
        return;
    // After a language pass the lists are empty until the next reading while the fault list still
    // holds the faults: there is then no selected row whose fault could be shown.
    const TStoredFault* fault = StoredFaults->Fault(SelectedRow());
    if (!fault)
        return;
    FaultView->ShowFault(*fault);

    // Repeating is switched off while the modal viewer is open and restored afterwards; a missing
    // IsRepeating counts as not repeating. When repeating is on again, live values are refreshed
    // at once.
    const bool wasRepeating = Actions.IsRepeating ? Actions.IsRepeating() : false;
    if (Actions.SetRepeat)
        Actions.SetRepeat(false);
    FaultView->RunModal();
    if (Actions.SetRepeat)
        Actions.SetRepeat(wasRepeating);
    const bool repeating = Actions.IsRepeating ? Actions.IsRepeating() : false;
    if (repeating && Actions.RefreshLiveValues)
        Actions.RefreshLiveValues();
}

void TKIV::Image1Click()
{
    if (!Actions.BrowserAddress)
        return;
    // Opens a modal browser dialog on the address the callback supplies; a click does nothing
    // without that callback.
    TfKivWebBrowser browser(Actions.BrowserAddress(), this);
    browser.exec();
}

void TKIV::Image1MouseMove()
{
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(Actions.BrowserAddress ? HostHint(Actions.BrowserAddress()) : QString());
}

QString TKIV::HostHint(const QString& address)
{
    // Where the address parses with a host, the tooltip shows just that host name; otherwise it
    // shows the address unchanged.
    const QUrl url = QUrl::fromUserInput(address);
    return url.host().isEmpty() ? address : url.host();
}

void TKIV::btnTrendClick()
{
    if (Actions.ShowTrend)
        Actions.ShowTrend();
}

bool TKIV::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the logo is consumed; moves and enter events still reach the
    // label after the tooltip and cursor are updated.
    if (watched == Image1) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
            Image1MouseMove();
        } else if (event->type() == QEvent::MouseButtonRelease
                   && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Image1Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TKIV::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

// Closes from the window system are refused, while a close() called by code goes ahead.
void TKIV::closeEvent(QCloseEvent* event)
{
    // The window has no close button; it lives as long as the application.
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

// --- status bar -------------------------------------------------------------------------------

void TKIV::SetStatusText(int panel, const QString& text)
{
    // Panel numbers outside the panel count are ignored, both when setting and when reading (which
    // then gives an empty string).
    if (panel >= 0 && panel < StatusPanelCount)
        StatusPanels[panel]->setText(text);
}

QString TKIV::StatusText(int panel) const
{
    return (panel >= 0 && panel < StatusPanelCount) ? StatusPanels[panel]->text() : QString();
}

// --- the presentation observers' view ---------------------------------------------------------

QWidget* TKIV::Component(const QString& name) const
{
    // The viewer is a child window with names of its own (lbTemp, lbFreq, ...); only this
    // window's components count.
    for (QWidget* widget : findChildren<QWidget*>(name)) {
        if (widget->window() == this)
            return widget;
    }
    // The first match that belongs to this window wins; a name found only in child windows throws.
    throw Exception(QStringLiteral("The main window has no component %1").arg(name));
}

QListWidget* TKIV::ListNamed(const QString& name) const
{
    // Only the five fault lists are searched, so other widgets with the same name never match.
    for (QListWidget* list : Lists) {
        if (list->objectName() == name)
            return list;
    }
    throw Exception(QStringLiteral("The main window has no fault list %1").arg(name));
}

void TKIV::SetComponentText(const QString& component, const QString& text)
{
    QWidget* widget = Component(component);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
        // Fitted labels trigger a full FitTexts so a longer value is not clipped. Only labels,
        // buttons and group boxes take text; any other widget throws.
        if (DesignPlaces.contains(label))
            FitTexts();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else
        throw Exception(QStringLiteral("The component %1 shows no text").arg(component));
}

void TKIV::SetComponentEnabled(const QString& component, bool enabled)
{
    Component(component)->setEnabled(enabled);
}

void TKIV::SetComponentVisible(const QString& component, bool visible)
{
    Component(component)->setVisible(visible);
}

void TKIV::SetHeaderSectionText(int section, const QString& text)
{
    // Sections outside 0 to 4 are ignored; the columns are not resized here, so a longer title
    // shows fully only after the next AutoSizeColumns.
    if (section >= 0 && section < 5)
        HeaderModel->setHeaderData(section, Qt::Horizontal, text);
}

void TKIV::ClearList(const QString& list)
{
    ListNamed(list)->clear();
}

void TKIV::AppendListItem(const QString& list, const QString& text)
{
    // The 4 extra pixels leave room for the list's item margin before a resize is triggered.
    QListWidget* box = ListNamed(list);
    box->addItem(text);
    // A row wider than its column sizes the columns again, so no fault text is ever cut off.
    if (QFontMetrics(box->font()).horizontalAdvance(text) + 4 > box->width())
        AutoSizeColumns();
}

int TKIV::ListCount(const QString& list) const
{
    return ListNamed(list)->count();
}

void TKIV::SelectRowAsClicked(int row)
{
    // Takes the same path as a click, so all five columns follow the row.
    Lists[0]->setCurrentRow(row);
    lstbClick(Lists[0]);
}

void TKIV::RunButton(const std::function<void()>& handler)
{
    // When Actions.RunButton is set it receives the handler and decides how to run it; otherwise
    // the handler runs at once.
    if (Actions.RunButton)
        Actions.RunButton(handler);
    else
        handler();
}

QString TKIV::ComponentText(const QString& component) const
{
    // A component that is not a label yields an empty string; an unknown name still throws from
    // Component.
    if (const auto* label = qobject_cast<const QLabel*>(Component(component)))
        return label->text();
    return QString();
}

QStringList TKIV::ListItems(const QString& list) const
{
    QStringList items;
    const QListWidget* box = ListNamed(list);
    for (int i = 0; i < box->count(); ++i)
        items << box->item(i)->text();
    return items;
}

TReadingTexts TKIV::ReadingTexts() const
{
    // The reading texts are gathered through callbacks that look up labels and lists by name, so
    // the names given decide which widgets are read.
    return TReadingTexts::FromComponents([this](const QString& c) { return ComponentText(c); },
                                         [this](const QString& l) { return ListItems(l); });
}
