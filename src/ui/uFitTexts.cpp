/*
 * Widens a column of title labels leftwards until its longest text fits, and shifts the widgets
 * beside it by whatever room minLeft did not allow.
 */
#include "ui/uFitTexts.h"
#include <QLabel>
#include <algorithm>

int TextWidth(const QLabel* label)
{
    return label->fontMetrics().horizontalAdvance(label->text()) + 2;
}

void FitTitleColumn(const std::vector<QLabel*>& titles, const std::vector<QWidget*>& values, int minLeft)
{
    const int right = titles.front()->geometry().right();
    int need = titles.front()->width();
    for (const QLabel* title : titles)
        need = std::max(need, TextWidth(title));
    // need starts at the first title's width, so the titles only ever grow; when none is wider
    // there is nothing to move.
    if (need == titles.front()->width())
        return;
    // Example: right edge 99, widest text 90, minLeft 20: left = max(20, 10) = 20, shift = 20 + 90
    // - 100 = 10, so each value moves 10 right and loses 10 pixels of width.
    const int left = std::max(minLeft, right + 1 - need);
    const int shift = left + need - (right + 1);
    for (QLabel* title : titles)
        title->setGeometry(left, title->y(), need, title->height());
    for (QWidget* value : values) {
        const auto* label = qobject_cast<const QLabel*>(value);
        const int least = label ? TextWidth(label) : 0;
        value->setGeometry(value->x() + shift, value->y(), std::max(value->width() - shift, least), value->height());
    }
}
