/*
 * Prints a band report and shows it in a modal print preview, with an extra action that saves the
 * same range as a PDF file.
 */
#include "db/uReportPreview.h"
#include <QAction>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <algorithm>

namespace ReportPreview {

void Print(TBandReport& report, const QDateTime& printedAt, QPrinter& printer, const TReportRange& range)
{
    TReportRange pages = range;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // The dialog's pages count from the range's first page. With range 3 to 10 and pages 2 to
        // 4 chosen, pages 4 to 6 print; a choice of 9 to 12 gives 11 to 10 and prints nothing.
        const int first = range.FirstPage + printer.fromPage() - 1;
        const int last = range.FirstPage + printer.toPage() - 1;
        pages.FirstPage = first;
        pages.LastPage = range.LastPage >= 0 ? std::min(range.LastPage, last) : last;
        if (pages.FirstPage > pages.LastPage)
            return;
    }
    printer.setFullPage(true);
    report.PaintRange(printedAt, printer, pages);
}

void Show(TBandReport& report, const QDateTime& printedAt, const TReportRange& range, QWidget* parent,
          const std::function<QString()>& askPdfPath)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(report.PageLayout());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(report.Title.isEmpty() ? QStringLiteral("Kiv Report") : report.Title);
    // The lambdas capture report and askPdfPath by reference, which holds because exec below is
    // modal and returns only when the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report, printedAt, range](QPrinter* target) { Print(report, printedAt, *target, range); });
    if (auto* toolBar = dialog.findChild<QToolBar*>()) {
        QAction* save = toolBar->addAction(QStringLiteral("Save as PDF"));
        save->setObjectName(QStringLiteral("actSavePdf"));
        // The action is disabled when no function is given; an empty path from the function saves
        // nothing.
        save->setEnabled(bool(askPdfPath));
        QObject::connect(save, &QAction::triggered, &dialog, [&report, printedAt, range, &askPdfPath] {
            const QString path = askPdfPath();
            if (!path.isEmpty())
                report.ExportPdf(printedAt, path, range);
        });
    }
    dialog.resize(760, 860);
    dialog.exec();
}

} // namespace ReportPreview
