#pragma once
#include "db/uBandReport.h"
#include <QDateTime>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

// Printing and the print preview of a band report: the report's window side, apart from its
// layout, so that the layout builds without Qt Widgets.
namespace ReportPreview {

// Prints the range, narrowed further by a page range chosen in the print dialog.
void Print(TBandReport& report, const QDateTime& printedAt, QPrinter& printer, const TReportRange& range = {});

// A modal print preview of the range, from which the user prints the pages or saves them as a
// PDF file; askPdfPath names the file (empty: not saved). The preview lays the pages out each
// time it paints them.
void Show(TBandReport& report, const QDateTime& printedAt, const TReportRange& range, QWidget* parent,
          const std::function<QString()>& askPdfPath);

} // namespace ReportPreview
