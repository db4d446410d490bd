/*
 * Lays a banded report out as pages of placed boxes and texts, in millimetres, and paints those
 * pages onto paged devices. TReportPager walks the master rows and, after each master row, its
 * sub-detail rows, filling one page per call to Next. Pages before the range's first page are
 * filled without a page, so the rows advance but nothing is placed. Layout keeps every page, while
 * PaintRange and ExportPdf stream pages from a pager through a page source. PagesOf wraps either a
 * stored layout or a pager, and Resumed hands back a first page that was taken early to learn
 * whether the report is empty.
 */
#include "db/uBandReport.h"
#include "platform/Exception.h"
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <memory>

namespace {

// Converts the device's logical dots per inch into dots per millimetre; at 600 dpi that is 600 /
// 25.4, about 23.6 dots per mm.
constexpr double MmPerInch = 25.4;
constexpr double FrameWidthMm = 0.25;
constexpr double TextIndentMm = 0.4;

// The returned layout is portrait at the given size in millimetres.
QPageLayout PaperLayout(const QSizeF& paperMm)
{
    // The pages carry their own margins, so the device's are zero and its origin is the paper's corner.
    return QPageLayout(QPageSize(paperMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

} // namespace

QFont TReportFont::ToQFont() const
{
    QFont font(Family);
    font.setPointSizeF(PointSize);
    font.setBold(Bold);
    return font;
}

// The returned reference points into Texts, so a later AddText that makes the vector grow leaves
// it dangling.
TReportText& TReportBand::AddText(const QString& name, double left, const TReportFont& font, TReportTextKind kind,
                                  const QString& text)
{
    TReportText t;
    t.Name = name;
    t.Left = left;
    t.Font = font;
    t.Kind = kind;
    t.Text = text;
    Texts.push_back(std::move(t));
    return Texts.back();
}

// The first text with that name wins when names repeat; the result is null when no text has the
// name.
TReportText* TReportBand::FindText(const QString& name)
{
    for (TReportText& t : Texts)
        if (t.Name == name)
            return &t;
    return nullptr;
}

// The date follows the locale's short format, but the time is always 24-hour HH:mm:ss whatever the
// locale.
QString TBandReport::PrintTimeText(const QDateTime& printedAt) const
{
    return Locale.toString(printedAt.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + Locale.toString(printedAt.time(), QStringLiteral("HH:mm:ss"));
}

QString TBandReport::TextOf(const TReportText& text, const QDateTime& printedAt) const
{
    switch (text.Kind) {
    case TReportTextKind::Label: return text.Text;
    // A Field text whose Field function is unset shows only its fixed text.
    case TReportTextKind::Field: return text.Text + (text.Field ? text.Field() : QString());
    case TReportTextKind::ReportTitle: return text.Text + Title;
    case TReportTextKind::PrintTime: return text.Text + PrintTimeText(printedAt);
    }
    // Reached only for a kind outside the enum's four values.
    return text.Text;
}

// The band spans the width between the margins, and each text's box runs from its offset to the
// band's right edge at full band height. On A4 with 12.7 mm margins, a text at Left 20 starts at
// 32.7 mm and is 164.6 mm wide.
TPlacedBand TBandReport::Place(const TReportBand& band, double top, const QDateTime& printedAt) const
{
    TPlacedBand placed;
    placed.Name = band.Name;
    placed.Rect = QRectF(Margins.left(), top, BandWidth(), band.Height);
    placed.Color = band.Color;
    placed.Frame = band.Frame;
    for (const TReportText& text : band.Texts) {
        const double left = placed.Rect.left() + text.Left;
        placed.Texts.push_back({text.Name, QRectF(left, top, placed.Rect.right() - left, band.Height),
                                TextOf(text, printedAt), text.Font});
    }
    return placed;
}

TReportPager::TReportPager(TBandReport& report, const QDateTime& printedAt, const TReportRange& range)
    : Report(report), PrintedAt(printedAt), Range(range)
{
    // BeforePrint runs before any row is read; the destructor runs AfterPrint, so the pair also
    // brackets a run that stops early.
    if (Report.BeforePrint)
        Report.BeforePrint();
    TReportRows& master = Report.Master;
    if (!master) {
        Done = true;
        return;
    }
    master.First();
    // With Count and MoveTo the pager jumps straight to FirstMaster, and a FirstMaster at or past
    // Count leaves no pages; without them it steps with Next and may reach Eof.
    if (Range.FirstMaster > 0 && !master.Eof()) {
        if (master.MoveTo && master.Count) {
            if (Range.FirstMaster < master.Count())
                master.MoveTo(Range.FirstMaster);
            else
                Done = true;
        } else {
            for (int i = 0; i < Range.FirstMaster && !master.Eof(); ++i)
                master.Next();
        }
    }
    // An inverted master range, such as LastMaster 2 with FirstMaster 3, also gives no pages.
    Done = Done || master.Eof() || (Range.LastMaster >= 0 && Range.LastMaster < Range.FirstMaster);
}

TReportPager::~TReportPager()
{
    if (Report.AfterPrint)
        Report.AfterPrint();
}

std::optional<TReportPage> TReportPager::Next()
{
    // Skipped pages are filled only to move the rows on.
    while (!Done && PageIndex < Range.FirstPage)
        Fill(nullptr);
    if (Done)
        return std::nullopt;
    TReportPage page;
    Fill(&page);
    // Fill has already counted this page, so with LastPage 2 the third page leaves PageIndex at 3
    // and ends the run.
    if (Range.LastPage >= 0 && PageIndex > Range.LastPage)
        Done = true;
    return page;
}

void TReportPager::Fill(TReportPage* page)
{
    TBandReport& r = Report;
    // While pages were skipped, sub-detail rows were only counted; a real page needs the cursor
    // standing on row SubRow first.
    if (page && CountingSubRows) {
        // Back to reading rows: stand on the first sub-detail row still to be printed.
        r.SubDetail.First();
        r.SubDetail.MoveTo(SubRow);
        CountingSubRows = false;
    }
    const double top = r.Margins.top();
    // On A4 with a 12.7 mm bottom margin and a 10 mm footer, the footer starts at 274.3 mm.
    const double footerTop = r.PaperSize.height() - r.Margins.bottom() - r.PageFooterBand.Height;
    double y = top;
    auto put = [&](const TReportBand& band, double at) {
        // Bands of height 0 are neither placed nor allowed to take room.
        if (band.Height <= 0)
            return;
        if (page)
            page->Bands.push_back(r.Place(band, at, PrintedAt));
        // The footer sits at its fixed position and does not move the running position.
        if (&band != &r.PageFooterBand)
            y += band.Height;
    };
    // The title band goes on page 0 only, even when page 0 is skipped.
    if (PageIndex == 0)
        put(r.TitleBand, y);
    put(r.ColumnHeaderBand, y);
    const double pageStart = y; // below the page's column header: a band placed there always stays
    while (!Done) {
        const TReportBand& band = Stage == TStage::Detail ? r.DetailBand : r.SubDetailBand;
        // A band taller than a whole page still goes on a fresh page rather than forever onto the next.
        if (band.Height > 0 && y + band.Height > footerTop + 1e-9 && y > pageStart)
            break;
        put(band, y);
        Advance(!page);
    }
    // Every page gets its footer, also the last one after the rows ran out.
    put(r.PageFooterBand, footerTop);
    ++PageIndex;
}

void TReportPager::Advance(bool skipping)
{
    TReportRows& sub = Report.SubDetail;
    if (Stage == TStage::Detail) {
        if (sub) {
            SubRow = 0;
            // Counting needs Count and MoveTo, because Fill later uses MoveTo to stand on the
            // counted row.
            CountingSubRows = skipping && sub.Count && sub.MoveTo;
            if (CountingSubRows) {
                SubRows = sub.Count();
            } else {
                sub.First();
                // Without counting, SubRows only marks whether the current master row has any
                // sub-detail row.
                SubRows = sub.Eof() ? 0 : 1;
            }
            if (SubRows > 0) {
                Stage = TStage::SubDetail;
                return;
            }
        }
        NextMaster();
        return;
    }
    ++SubRow;
    // In counting mode rows are compared with the count; otherwise the cursor steps forward and is
    // checked for Eof.
    if (CountingSubRows ? SubRow < SubRows : (sub.Next(), !sub.Eof()))
        return;
    CountingSubRows = false;
    NextMaster();
}

void TReportPager::NextMaster()
{
    // MasterIndex counts rows since FirstMaster. With FirstMaster 3 and LastMaster 4, the second
    // row brings it to 2, and 3 + 2 > 4 ends the run.
    Stage = TStage::Detail;
    Report.Master.Next();
    ++MasterIndex;
    if (Report.Master.Eof() || (Range.LastMaster >= 0 && Range.FirstMaster + MasterIndex > Range.LastMaster))
        Done = true;
}

TReportLayout TBandReport::Layout(const QDateTime& printedAt, const TReportRange& range)
{
    TReportLayout layout;
    layout.Title = Title;
    layout.PaperSize = PaperSize;
    // The pager's destructor runs AfterPrint when Layout returns.
    TReportPager pager(*this, printedAt, range);
    while (std::optional<TReportPage> page = pager.Next())
        layout.Pages.push_back(std::move(*page));
    return layout;
}

namespace {

// What the painter was last set to: setting a font costs a font look-up, and most texts share
// the previous text's font.
struct TPenAndFont {
    // False when the painter's font and pen are unknown, which forces the next text to set them.
    bool Set = false;
    TReportFont Font;
};

bool SameFont(const TReportFont& a, const TReportFont& b)
{
    // Colour counts too, because the pen is set together with the font.
    return a.Family == b.Family && a.PointSize == b.PointSize && a.Bold == b.Bold && a.Color == b.Color;
}

void PaintPage(const TReportPage& page, QPainter& painter, double dotsPerMm, TPenAndFont& current)
{
    auto toDevice = [dotsPerMm](const QRectF& mm) {
        return QRectF(mm.left() * dotsPerMm, mm.top() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
    };
    for (const TPlacedBand& band : page.Bands) {
        const QRectF box = toDevice(band.Rect);
        painter.fillRect(box, band.Color);
        // The frame is drawn half its pen width inside the box so that the stroke stays within the
        // band. At 600 dpi a 0.25 mm pen is about 5.9 dots.
        if (band.Frame) {
            const double w = FrameWidthMm * dotsPerMm;
            painter.setPen(QPen(Qt::black, w));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2));
            current.Set = false; // the pen changed
        }
        for (const TPlacedText& text : band.Texts) {
            if (!current.Set || !SameFont(current.Font, text.Font)) {
                painter.setFont(text.Font.ToQFont());
                painter.setPen(text.Font.Color);
                current = {true, text.Font};
            }
            // Texts are not clipped, so a long text may run past its box.
            painter.drawText(toDevice(text.Rect.adjusted(TextIndentMm, 0, 0, 0)),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, text.Text);
        }
    }
}

// The layout's pages first to last, one after the other.
TBandReport::TPageSource PagesOf(const TReportLayout& layout, int first, int last)
{
    // The position is shared, so copies of the returned function advance together. The first index
    // is raised to 0 and the last is capped at the final page; an empty layout caps it at -1 and
    // yields nothing. The layout is held by reference and must outlive the source.
    auto next = std::make_shared<int>(std::max(first, 0));
    last = std::min(last, int(layout.Pages.size()) - 1);
    return [&layout, next, last]() -> const TReportPage* { return *next <= last ? &layout.Pages[(*next)++] : nullptr; };
}

// Pages as the pager lays them out, each kept only until the next is asked for.
TBandReport::TPageSource PagesOf(TReportPager& pager)
{
    // Each page lives in the shared slot until the next call replaces it; the pager is held by
    // reference.
    auto current = std::make_shared<std::optional<TReportPage>>();
    return [&pager, current]() -> const TReportPage* {
        *current = pager.Next();
        return *current ? &**current : nullptr;
    };
}

// The source with its first page already taken (so that callers can tell an empty report early).
TBandReport::TPageSource Resumed(const TReportPage* first, const TBandReport::TPageSource& rest)
{
    // The first page is returned once, then every call goes to rest.
    auto pending = std::make_shared<const TReportPage*>(first);
    return [pending, rest]() -> const TReportPage* {
        if (const TReportPage* page = *pending) {
            *pending = nullptr;
            return page;
        }
        return rest();
    };
}

} // namespace

int TBandReport::PaintPages(const TPageSource& pages, QPainter& painter, QPagedPaintDevice& device)
{
    const double dotsPerMm = device.logicalDpiX() / MmPerInch;
    int painted = 0;
    TPenAndFont current;
    while (const TReportPage* page = pages()) {
        // Every page after the first opens a new device page before it is painted.
        if (painted++ > 0) {
            device.newPage();
            current.Set = false; // a new page may start with a fresh painter state
        }
        PaintPage(*page, painter, dotsPerMm, current);
    }
    return painted;
}

void TBandReport::Paint(const TReportLayout& layout, QPainter& painter, QPagedPaintDevice& device, int first, int last)
{
    PaintPages(PagesOf(layout, first, last), painter, device);
}

bool TBandReport::PaintRange(const QDateTime& printedAt, QPagedPaintDevice& device, const TReportRange& range)
{
    TReportPager pager(*this, printedAt, range);
    // The first page is taken before the device is touched, so an empty range leaves the printer's
    // layout alone and opens no painter.
    std::optional<TReportPage> first = pager.Next();
    if (!first)
        return false;
    // The paper is set before the painter begins on the device.
    device.setPageLayout(PageLayout());
    QPainter painter(&device);
    PaintPages(Resumed(&*first, PagesOf(pager)), painter, device);
    return true;
}

QPageLayout TBandReport::PageLayout() const
{
    return PaperLayout(PaperSize);
}

bool TBandReport::WritePdf(const QString& title, const QSizeF& paperSize, const TPageSource& pages, const QString& path)
{
    // Taking the first page before the file is opened means an empty report creates no file.
    const TReportPage* first = pages();
    if (!first)
        return false;
    // QSaveFile writes to a temporary file, and commit replaces the target whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot create file %1").arg(path));
    {
        QPdfWriter writer(&file);
        writer.setTitle(title.isEmpty() ? QStringLiteral("Kiv Report") : title);
        writer.setCreator(QStringLiteral("Kiv"));
        // At 600 dpi PaintPages scales by about 23.6 dots per mm.
        writer.setResolution(600);
        writer.setPageLayout(PaperLayout(paperSize));
        QPainter painter(&writer);
        PaintPages(Resumed(first, pages), painter, writer);
    }
    if (!file.commit())
        throw Exception(QStringLiteral("Cannot create file %1").arg(path));
    return true;
}

bool TBandReport::ExportPdf(const TReportLayout& layout, const QString& path)
{
    // A stored layout is written from its first page to its last.
    return WritePdf(layout.Title, layout.PaperSize, PagesOf(layout, 0, int(layout.Pages.size()) - 1), path);
}

bool TBandReport::ExportPdf(const QDateTime& printedAt, const QString& path, const TReportRange& range)
{
    // Pages are laid out as the file is written, so only one page is held at a time.
    TReportPager pager(*this, printedAt, range);
    return WritePdf(Title, PaperSize, PagesOf(pager), path);
}
