#pragma once
#include <vector>

class QLabel;
class QWidget;

// The room a label's text needs, with a pixel to spare on each side as its own size hint keeps.
int TextWidth(const QLabel* label);

// A column of right-aligned titles that keeps its right edge grows to the left for its widest
// text, as far as minLeft; what it still lacks, the widgets beside it give up: they move right
// and keep their right edge (a label never becomes narrower than its text).
void FitTitleColumn(const std::vector<QLabel*>& titles, const std::vector<QWidget*>& values, int minLeft);
