/*
 * Builds and runs a modal dialog for browsing encoder records. It has a toolbar, read-only fields
 * tied to data-module cursors, four navigator buttons and a grid of fault rows. Fields, the alias
 * banner and the navigator refresh themselves from the cursors' CurrentChanged and RowsChanged
 * signals, so handlers only move cursors or call the data module. Showing the dialog toggles the
 * database selection through the connect button and updates when remote; every close goes through
 * done, which switches back to local. UpdateLanguage reloads texts from the ini section, with
 * Swedish defaults, and then refits labels and grid columns to the new widths.
 */
#include "db/fKivDB.h"
#include "ui/uWindowPlacement.h"
#include "db/DbError.h"
#include "db/FmxUtils.h"
#include "db/KivQRprt.h"
#include "db/fDbSrch.h"
#include "db/fFaultHistory.h"
#include "db/fReportRange.h"
#include "db/uKivDataMod.h"
#include "platform/Dialogs.h"
#include "ui/KivApplication.h"
#include "settings/uApplIniFile.h"
#include "ui/uHelp.h"
#include "ui/uKivResources.h"
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace {

// Serves both as the dialog's object name and as the language-file section, and UpdateLanguage
// reselects it after the child dialogs switch sections.
const char* const Section = "KivDBViewFrm";
const QColor Navy(0x00, 0x00, 0x80);
const QColor Teal(0x00, 0x80, 0x80);
// Top of the grid, just below Bevel1, which ends at 86 + 118 = 204; resizeEvent keeps the grid
// anchored here.
constexpr int GridTop = 208;
constexpr int GridMargin = 4;
// Minimum widths of the six grid columns, in model order; FitTexts indexes this by the model's
// column count, so the model must keep six or fewer columns.
constexpr int GridDesignWidths[] = {50, 55, 60, 75, 75, 150};

// Works for any palette role, not only text: Panel1 uses it with QPalette::Window to paint its
// background.
void SetTextColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(role, color);
    widget->setPalette(pal);
}

// The Serif style hint lets Qt substitute another bold serif face where the named family is not
// installed.
QFont SerifFont(int points)
{
    QFont font(QStringLiteral("Times New Roman"), points, QFont::Bold);
    font.setStyleHint(QFont::Serif);
    return font;
}

} // namespace

TKivDBViewFrm::TKivDBViewFrm(TDataMod& dataMod, TDialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      DataMod(dataMod), Dialogs(dialogs)
{
    EnsureKivResources();
    setObjectName(QString::fromLatin1(Section));
    setFont(FormFont());
    setWindowTitle(QStringLiteral("Kiv Database Viewer"));
    setModal(true);
    resize(ClientWidth, ClientHeight);
    move(288, 268);
    SetHelpContext(this, HelpContext);

    // Report, Search and ReportRange must exist before any toolbar handler can fire.
    FormCreate();
    CreateToolBar();
    // CreateFields creates the navigator buttons, so it has to run before the first
    // UpdateNavigator call below.
    CreateFields();
    CreateGrid();

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo1"));
    Memo->setGeometry(8, 216, 469, 159);
    Memo->hide();

    // Beside the navigator, whose encoder it charts; browsing, so usable on either database.
    tbtnHistory = new QToolButton(this);
    tbtnHistory->setObjectName(QStringLiteral("tbtnHistory"));
    tbtnHistory->setIcon(QIcon(QStringLiteral(":/images/db-history.png")));
    tbtnHistory->setAutoRaise(true);
    tbtnHistory->setGeometry(482, 50, 22, 30);
    History = new TFaultHistoryFrm(DataMod, this);
    connect(tbtnHistory, &QToolButton::clicked, this, [this] { tbtnHistoryClick(); });

    // Both the current record and the row set affect which navigator moves make sense; the direct
    // call sets the initial state.
    connect(&DataMod.EncoderIDTab, &TDbCursor::CurrentChanged, this, [this] { UpdateNavigator(); });
    connect(&DataMod.EncoderIDTab, &TDbCursor::RowsChanged, this, [this] { UpdateNavigator(); });
    UpdateNavigator();
}

TKivDBViewFrm::~TKivDBViewFrm() = default;

void TKivDBViewFrm::FormCreate()
{
    // Report is owned through the unique_ptr, while Search and ReportRange are parented to the
    // dialog and deleted with it.
    Report = std::make_unique<TQRMDForm>(DataMod);
    Search = new TSrchFrm(this);
    ReportRange = new TReportRangeFrm(this);
}

QToolButton* TKivDBViewFrm::AddToolButton(const char* name, const char* picture, const QString& caption)
{
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QStringLiteral(":/images/") + QString::fromLatin1(picture)));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumSize(42, 36);
    // A separator goes only between buttons, so Close gets none and each later button is preceded
    // by one.
    if (!ToolBar1->actions().isEmpty())
        ToolBar1->addSeparator();
    ToolBar1->addWidget(button);
    return button;
}

void TKivDBViewFrm::CreateToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setGeometry(0, 0, ClientWidth, 41);

    tbtnClose = AddToolButton("tbtnClose", "db-close.png", QStringLiteral("Close"));
    // Tag 1 exempts a button from Enable/DisableToolButtons, which keeps Close usable while
    // disconnected.
    tbtnClose->setProperty("Tag", 1);
    tbtnPrint = AddToolButton("tbtnPrint", "db-print.png", QStringLiteral("Print"));
    tbtnSearch = AddToolButton("tbtnSearch", "db-search.png", QStringLiteral("Search"));
    tbtnAlias = AddToolButton("tbtnAlias", "db-alias.png", QStringLiteral("Alias"));
    tbtnDelete = AddToolButton("tbtnDelete", "db-delete.png", QStringLiteral("Delete"));

    spbtnConnected = new QToolButton(ToolBar1);
    spbtnConnected->setObjectName(QStringLiteral("spbtnConnected"));
    // The checked state picks the icon: Off shows the disconnected image and On shows the
    // connected one.
    QIcon states;
    states.addFile(QStringLiteral(":/images/db-disconnected.png"), QSize(), QIcon::Normal, QIcon::Off);
    states.addFile(QStringLiteral(":/images/db-connected.png"), QSize(), QIcon::Normal, QIcon::On);
    spbtnConnected->setIcon(states);
    spbtnConnected->setCheckable(true);
    spbtnConnected->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    spbtnConnected->setFont(SerifFont(10));
    SetTextColor(spbtnConnected, QPalette::ButtonText, Navy);
    spbtnConnected->setMinimumSize(118, 36);
    // spbtnConnectedClick replaces this text with the connection state as soon as the dialog is
    // shown.
    spbtnConnected->setText(QStringLiteral("Locale"));
    // This button is added directly rather than through AddToolButton, so its separator is added
    // here.
    ToolBar1->addSeparator();
    ToolBar1->addWidget(spbtnConnected);

    tbtnUpdate = AddToolButton("tbtnUpdate", "db-update.png", QStringLiteral("Update"));
    tbtnHelp = AddToolButton("tbtnHelp", "db-help.png", QStringLiteral("Help"));

    connect(tbtnClose, &QToolButton::clicked, this, [this] { mmiCloseClick(); });
    connect(tbtnPrint, &QToolButton::clicked, this, [this] { tbtnPrintClick(); });
    connect(tbtnSearch, &QToolButton::clicked, this, [this] { tbtnSearchClick(); });
    connect(tbtnAlias, &QToolButton::clicked, this, [this] { tbtnAliasClick(); });
    connect(tbtnDelete, &QToolButton::clicked, this, [this] { tbtnDeleteClick(); });
    connect(spbtnConnected, &QToolButton::clicked, this, [this] { spbtnConnectedClick(); });
    connect(tbtnUpdate, &QToolButton::clicked, this, [this] { tbtnUpdateClick(); });
    connect(tbtnHelp, &QToolButton::clicked, this, [this] { tbtnHelpClick(); });
}

// Records the design x in DesignLeft so that FitTexts can always restart from the designed
// position.
QLabel* TKivDBViewFrm::AddLabel(const char* name, int x, int y, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    SetTextColor(label, QPalette::WindowText, Navy);
    label->move(x, y);
    label->adjustSize();
    DesignLeft.insert(label, x);
    return label;
}

// Each label starts at its design left again, so repeated calls never drift. If that point lies
// inside a bevel's interior (inset 3 px each side), the label is pulled left until its right edge
// fits, but never past the interior's left edge. Example: Label10 at 418 in Bevel2, interior
// 220..493; a 90 px label gives min(418, 494 - 90) = 404, then max(220, 404) = 404. Labels outside
// both bevels keep their design x.
void TKivDBViewFrm::FitTexts()
{
    for (auto place = DesignLeft.cbegin(); place != DesignLeft.cend(); ++place) {
        QLabel* label = place.key();
        label->adjustSize();
        int left = place.value();
        for (const QFrame* frame : LabelFrames) {
            const QRect inside = frame->geometry().adjusted(3, 0, -3, 0);
            if (inside.contains(left, label->y()))
                left = std::max(inside.left(), std::min(left, inside.right() + 1 - label->width()));
        }
        label->move(left, label->y());
    }
    // Columns grow to the header's size hint for translated titles but never shrink below the
    // design width.
    for (int i = 0; i < GridModel->columnCount(); ++i)
        DBGrid2->setColumnWidth(i, std::max(GridDesignWidths[i], DBGrid2->horizontalHeader()->sectionSizeHint(i)));
}

// The refresh lambda holds the cursor by reference, so the cursor must outlive the field; using
// the field as the connection context drops the connection when the field is destroyed.
QLineEdit* TKivDBViewFrm::AddField(const char* name, int x, int y, int width, TDbCursor& cursor, const char* column)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setGeometry(x, y, width, 21);
    const QString col = QString::fromLatin1(column);
    auto show = [field, &cursor, col] {
        field->setText(cursor.FieldText(col));
        // Resetting the cursor position shows the start of text that is wider than the field.
        field->setCursorPosition(0);
    };
    connect(&cursor, &TDbCursor::CurrentChanged, field, show);
    show();
    return field;
}

void TKivDBViewFrm::CreateFields()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(5, 50, 185, 30);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    SetTextColor(Panel1, QPalette::Window, Teal);
    DBText1 = new QLabel(Panel1);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setGeometry(1, 1, 183, 28);
    DBText1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    DBText1->setAlignment(Qt::AlignCenter);
    DBText1->setFont(SerifFont(12));
    SetTextColor(DBText1, QPalette::WindowText, Qt::yellow);
    // The banner shows the alias of EncAliasTab's current row and follows it on every
    // CurrentChanged.
    auto showAlias = [this] { DBText1->setText(DataMod.EncAliasTab.FieldText(QStringLiteral("Alias"))); };
    connect(&DataMod.EncAliasTab, &TDbCursor::CurrentChanged, DBText1, showAlias);
    showAlias();

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setGeometry(216, 50, 264, 30);
    TDbCursor& master = DataMod.EncoderIDTab;
    // Four 66 px buttons at index * 66 exactly fill the 264 px navigator; each only moves the
    // master cursor, and UpdateNavigator then reacts to the cursor's signals.
    auto navButton = [this](const char* name, const char* picture, int index, auto move) {
        auto* button = new QToolButton(DBNavigator1);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(QIcon(QStringLiteral(":/images/") + QString::fromLatin1(picture)));
        button->setAutoRaise(true);
        button->setGeometry(index * 66, 0, 66, 30);
        connect(button, &QToolButton::clicked, this, move);
        return button;
    };
    nbFirst = navButton("nbFirst", "nav-first.png", 0, [&master] { master.First(); });
    nbPrior = navButton("nbPrior", "nav-prior.png", 1, [&master] { master.Prior(); });
    nbNext = navButton("nbNext", "nav-next.png", 2, [&master] { master.Next(); });
    nbLast = navButton("nbLast", "nav-last.png", 3, [&master] { master.Last(); });

    auto bevel = [this](const char* name, int x, int y, int w, int h) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QString::fromLatin1(name));
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        frame->setGeometry(x, y, w, h);
        return frame;
    };
    bevel("Bevel1", 4, 86, 498, 118);
    // These two bevels are the only frames FitTexts keeps labels inside.
    LabelFrames[0] = bevel("Bevel4", 10, 92, 201, 105);
    LabelFrames[1] = bevel("Bevel2", 217, 92, 280, 105);

    // The left group of fields reads EncoderIDTab and the right group reads EncoderPropIDTab.
    TDbCursor& props = DataMod.EncoderPropIDTab;
    Label2 = AddLabel("Label2", 19, 100, QStringLiteral("Serial Number"));
    // DBEdit1 is kept because its text is the current serial number that the alias and delete
    // handlers act on.
    DBEdit1 = AddField("DBEdit1", 19, 116, 84, master, "SerialNr");
    Label3 = AddLabel("Label3", 19, 148, QStringLiteral("Stock Number"));
    AddField("DBEdit2", 19, 164, 84, master, "StockNumber");
    Label4 = AddLabel("Label4", 118, 100, QStringLiteral("Software Version"));
    AddField("DBEdit3", 128, 116, 46, master, "SoftwareVersion");
    Label5 = AddLabel("Label5", 118, 148, QStringLiteral("Hardware Version"));
    AddField("DBEdit4", 128, 164, 46, master, "HardwareVersion");
    Label6 = AddLabel("Label6", 230, 100, QStringLiteral("Line Counts"));
    AddField("DBEdit5", 230, 116, 64, props, "LineCounts");
    Label7 = AddLabel("Label7", 230, 148, QStringLiteral("Operating Time"));
    AddField("DBEdit6", 230, 164, 64, props, "ActualOpTime");
    Label8 = AddLabel("Label8", 326, 100, QStringLiteral("Frequency"));
    AddField("DBEdit7", 326, 116, 64, props, "ActualFrequency");
    Label9 = AddLabel("Label9", 326, 148, QStringLiteral("Actual Temp"));
    AddField("DBEdit8", 326, 164, 64, props, "ActualTemp");
    Label10 = AddLabel("Label10", 418, 100, QStringLiteral("HighestTemp"));
    AddField("DBEdit9", 419, 116, 63, props, "MaxTemp");
    Label11 = AddLabel("Label11", 418, 148, QStringLiteral("LowestTemp"));
    AddField("DBEdit10", 419, 164, 63, props, "MinTemp");
}

void TKivDBViewFrm::CreateGrid()
{
    // Column order here fixes the indices used by the titles, GridDesignWidths and the retitling
    // of columns 3 to 5 in UpdateLanguage.
    GridModel = new TDbCursorModel(DataMod.FaultsIDTable,
                                   {QStringLiteral("FaultIndex"), QStringLiteral("FaultTemp"),
                                    QStringLiteral("FaultStatus"), QStringLiteral("FaultOpTime"),
                                    QStringLiteral("FaultFrequency"), QStringLiteral("DateSaved")},
                                   this);
    const char* const titles[] = {"Index", "Temp", "Status", "OpTime", "Frequency", "Saved"};
    for (int i = 0; i < 6; ++i)
        GridModel->SetTitle(i, QString::fromLatin1(titles[i]));

    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setModel(GridModel);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid2->setShowGrid(true);
    DBGrid2->setWordWrap(false);
    DBGrid2->verticalHeader()->hide();
    // Rows are the font height plus 6 px.
    DBGrid2->verticalHeader()->setDefaultSectionSize(DBGrid2->fontMetrics().height() + 6);
    DBGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid2->horizontalHeader()->setHighlightSections(false);
    for (int i = 0; i < 6; ++i)
        DBGrid2->setColumnWidth(i, GridDesignWidths[i]);
    DBGrid2->setGeometry(GridMargin, GridTop, ClientWidth - 2 * GridMargin, ClientHeight - GridTop - 2);
    SetHelpContext(DBGrid2, GridHelpContext);
    connect(DBGrid2, &QTableView::clicked, this, [this] { DBGrid2CellClick(); });
    connect(DBGrid2, &QTableView::doubleClicked, this, [this] { DBGrid2DblClick(); });
}

// The toolbar spans the full width, and the grid fills everything below GridTop; both sizes are
// clamped at zero when the dialog is smaller than the margins.
void TKivDBViewFrm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ToolBar1->setGeometry(0, 0, width(), 41);
    DBGrid2->setGeometry(GridMargin, GridTop, std::max(0, width() - 2 * GridMargin),
                         std::max(0, height() - GridTop - 2));
}

// A RecNo below zero disables all four buttons. Example with 3 records: RecNo 0 enables only
// Next/Last, and RecNo 2 gives 2 < 2 false, so only First/Prior are enabled.
void TKivDBViewFrm::UpdateNavigator()
{
    const TDbCursor& master = DataMod.EncoderIDTab;
    const bool back = master.RecNo() > 0;
    const bool forward = master.RecNo() >= 0 && master.RecNo() < master.RecordCount() - 1;
    nbFirst->setEnabled(back);
    nbPrior->setEnabled(back);
    nbNext->setEnabled(forward);
    nbLast->setEnabled(forward);
}

// Detects the loaded language by checking whether the translated alias prompt contains "Det", as
// its Swedish default does; the check is case-sensitive.
bool TKivDBViewFrm::Swedish() const
{
    return sAliasFound.contains(QStringLiteral("Det"), Qt::CaseSensitive);
}

void TKivDBViewFrm::ShowHelp(int context)
{
    // Without a Help object, help requests do nothing.
    if (Help)
        Help->ShowHelp(context);
}

void TKivDBViewFrm::RunModal()
{
    // An update that fails is shown, and the window opens all the same in the state it reached.
    DeliverShowingErrors(
        [this] {
            FormShow();
            return true;
        },
        Dialogs);
    exec();
}

// Overriding done catches accept, reject and close alike; the history window is hidden before the
// dialog finishes.
void TKivDBViewFrm::done(int result)
{
    // Every way of closing returns to the local database; a failure there is shown, and the
    // window closes all the same.
    DeliverShowingErrors(
        [this] {
            FormClose();
            return true;
        },
        Dialogs);
    History->hide();
    QDialog::done(result);
}

void TKivDBViewFrm::FormShow()
{
    // The click toggles the selection, so showing from the local database attempts the remote one,
    // and the update runs only when that connection succeeded.
    spbtnConnectedClick();
    if (DataMod.Remote())
        DataMod.UpdateDatabase();
}

void TKivDBViewFrm::FormClose()
{
    if (DataMod.Remote())
        DataMod.SelectDatabase(false);
}

void TKivDBViewFrm::mmiCloseClick()
{
    close();
}

void TKivDBViewFrm::spbtnConnectedClick()
{
    try {
        // On a database error the failure is shown and the selection falls back to local; the
        // button's check state and text below follow the actual Remote() result, not the request.
        DataMod.SelectDatabase(!DataMod.Remote());
    } catch (const EDatabaseError& e) {
        Dialogs.MessageDlg(sConnectionError + QStringLiteral("\n\n") + e.Message(), TMsgDlgType::Error, mbOK);
        DataMod.SelectDatabase(false);
    }
    const bool connected = DataMod.Remote();
    spbtnConnected->setChecked(connected);
    if (connected) {
        spbtnConnected->setText(Swedish() ? QStringLiteral("Ansluten") : QStringLiteral("Connected"));
        EnableToolButtons();
    } else {
        spbtnConnected->setText(Swedish() ? QStringLiteral("Oansluten") : QStringLiteral("Disconnected"));
        DisableToolButtons();
    }
}

void TKivDBViewFrm::DisableToolButtons()
{
    // Both loops skip Tag 1 buttons, which leaves Close enabled in either state.
    for (QToolButton* button : {tbtnClose, tbtnPrint, tbtnSearch, tbtnAlias, tbtnDelete, tbtnUpdate, tbtnHelp})
        if (button->property("Tag").toInt() != 1)
            button->setEnabled(false);
}

void TKivDBViewFrm::EnableToolButtons()
{
    for (QToolButton* button : {tbtnClose, tbtnPrint, tbtnSearch, tbtnAlias, tbtnDelete, tbtnUpdate, tbtnHelp})
        if (button->property("Tag").toInt() != 1)
            button->setEnabled(true);
}

void TKivDBViewFrm::tbtnUpdateClick()
{
    DataMod.UpdateDatabase();
}

// With an existing alias, the user must confirm a replacement and then enter a non-empty alias; a
// false result from SetAlias with false reports a duplicate. A new alias's result is not checked.
// UpdateDatabase runs in every case, including cancellation.
void TKivDBViewFrm::tbtnAliasClick()
{
    const QString serial = DBEdit1->text();
    // Without a current encoder there is nothing to name: an alias would belong to no encoder.
    if (!serial.isEmpty()) {
        QString alias;
        if (DataMod.EncoderHasAlias(serial)) {
            if (Dialogs.MessageDlg(sAliasFound, TMsgDlgType::Warning, mbYes | mbNo) == TModalResult::Yes
                && Dialogs.InputQuery(QStringLiteral("Alias Dialog"), QStringLiteral("Alias :"), alias)
                && !alias.isEmpty() && !DataMod.SetAlias(alias, serial, false))
                Dialogs.MessageDlg(Swedish() ? QStringLiteral("Alias finns redan!")
                                             : QStringLiteral("Alias already exists!"),
                                   TMsgDlgType::Error, mbOK);
        } else if (Dialogs.InputQuery(QStringLiteral("Alias Dialog"), QStringLiteral("Alias :"), alias)
                   && !alias.isEmpty()) {
            DataMod.SetAlias(alias, serial, true);
        }
    }
    DataMod.UpdateDatabase();
}

void TKivDBViewFrm::tbtnDeleteClick()
{
    if (Dialogs.MessageDlg(sDeleteFunction, TMsgDlgType::Warning, mbYes | mbNo) != TModalResult::Yes)
        return;
    // Deletes whatever serial number the field currently shows.
    DataMod.DeleteEncoder(DBEdit1->text());
    DataMod.UpdateDatabase();
}

void TKivDBViewFrm::tbtnSearchClick()
{
    // Passing a function lets the search build its query when it runs rather than now.
    Search->SetQuery([this] { return DataMod.EncAliasQry(); });
    if (Search->RunModal() == TModalResult::Ok)
        DataMod.LocateEncoder(Search->SerialNr());
}

void TKivDBViewFrm::tbtnPrintClick()
{
    // The part to print is chosen before anything is laid out: a fleet's whole history is long.
    const TDbCursor& master = DataMod.EncoderIDTab;
    // The serial column index is looked up once; the row accessor captures master by reference and
    // is used while ReportRange runs.
    const int serial = master.ColumnIndex(QStringLiteral("SerialNr"));
    ReportRange->SetEncoders(master.RecordCount(),
                             [&master, serial](int row) { return master.Value(row, serial).toString(); });
    if (ReportRange->RunModal() == TModalResult::Ok)
        Report->Preview(this, ReportRange->Range());
}

void TKivDBViewFrm::tbtnHelpClick()
{
    ShowHelp(HelpContext);
}

void TKivDBViewFrm::DBGrid2DblClick()
{
    ShowHelp(GridHelpContext);
}

void TKivDBViewFrm::DBGrid2CellClick()
{
    // Rows are sorted ascending so that snapshots are located in grid order regardless of
    // selection order; each row moves the fault cursor and then locates the snapshot saved at that
    // row's DateSaved. Afterwards the fault cursor sits on the last selected row and the selection
    // is cleared.
    QModelIndexList rows = DBGrid2->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    TDbCursor& faults = DataMod.FaultsIDTable;
    for (const QModelIndex& row : rows) {
        faults.MoveTo(row.row());
        DataMod.LocateSnapshot(faults.FieldText(QStringLiteral("DateSaved")));
    }
    DBGrid2->clearSelection();
}

void TKivDBViewFrm::tbtnHistoryClick()
{
    History->ShowHistory();
}

void TKivDBViewFrm::InitRemoteDatabase()
{
    // Without an application ini file nothing happens; otherwise the current translated copy
    // messages are passed along.
    if (ApplIniFile)
        ::InitRemoteDatabase(*ApplIniFile, DataMod, Dialogs, sCopyMsg, sCopyMsgError);
}

void TKivDBViewFrm::UpdateLanguage(TLangIniFile* langFile)
{
    langFile->SetSection(QString::fromLatin1(Section));
    // Each text is read by key from the current section, with the Swedish text as the default when
    // the key is missing.
    auto text = [langFile](const char* key, const char* swedish) {
        return langFile->ReadText(QString::fromLatin1(key), QString::fromUtf8(swedish));
    };
    setWindowTitle(text("KivDBViewFrm", "KIV Database Viewer"));
    Label2->setText(text("Label2", "Serienummer"));
    Label3->setText(text("Label3", "Artikelnummer"));
    Label4->setText(text("Label4", "Mjukvaruversion"));
    Label5->setText(text("Label5", "Hårdvaruversion"));
    Label6->setText(text("Label6", "Pulstal"));
    Label7->setText(text("Label7", "Driftid"));
    Label8->setText(text("Label8", "Frekvens"));
    Label9->setText(text("Label9", "Temp"));
    Label10->setText(text("Label10", "Max Temp"));
    Label11->setText(text("Label11", "Min Temp"));
    tbtnUpdate->setText(text("tbtnUpdate", "Updatera"));
    tbtnSearch->setText(text("tbtnSearch", "Sök"));
    tbtnClose->setText(text("tbtnClose", "Stäng"));
    tbtnDelete->setText(text("tbtnDelete", "Radera"));
    tbtnPrint->setText(text("tbtnPrint", "Skriv ut"));
    tbtnHelp->setText(text("tbtnHelp", "Hjälp"));
    sCopyMsg = text("sCopyMsg", "Detta kommer att skrivar över den ");
    // The two-part messages are joined with a carriage return between the parts.
    sCopyMsg += QLatin1Char('\r') + text("sCopyMsg1", "befintliga fjärrdatabasen,fortsätt ändå?");
    sCopyMsgError = text("sCopyMsgError", "Kan inte kopiera till en öppen databas!");
    sConnectionError = text("sConnectionError", "Fel vid anslutning till server. Kontrollera att rätt sökväg är ");
    sConnectionError += QLatin1Char('\r') + text("sConnectionError1", "angiven i inställningar!");
    sAliasFound = text("sAliasFound", "Det finns redan ett Alias med detta serienr, skall det ersättas?");
    sDeleteFunction = text("sDeleteFunction",
                           "Detta kommer att radera all data som är anknutna till det aktiva serienr, fortsätt ändå?");
    // Only columns 3 to 5 are retitled; Index, Temp and Status keep their English titles from
    // CreateGrid.
    GridModel->SetTitle(3, text("FaultOpTime", "Driftid"));
    GridModel->SetTitle(4, text("FaultFrequency", "Frekvens"));
    GridModel->SetTitle(5, text("DateSaved", "Sparat"));
    // FitTexts runs after every label and title has changed, so widths reflect the final texts.
    FitTexts();
    // The history's texts, its button's too, keep to a section of their own.
    History->UpdateLanguage(langFile);
    // The tooltip is read only after History has loaded its own texts.
    tbtnHistory->setToolTip(History->OpenText());
    ReportRange->UpdateLanguage(langFile);
    // History and ReportRange switch to their own sections, so this dialog's section is reselected
    // for later reads.
    langFile->SetSection(QString::fromLatin1(Section));

    if (ApplIniFile) {
        // Restores placement with the current position as default and the window state coded as 2
        // maximised, 1 minimised, 0 normal.
        const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
        RestoreFormPlacement(*ApplIniFile, this, x(), y(), -1, -1, state);
    }
}
