#pragma once

#include <QStringList>

class QWidget;

namespace finctb::test {

// What a user would see as broken in a window as it is laid out now: two controls that
// overlap (labels, buttons, check boxes, edits, boxes, memos, tables, charts), a caption
// narrower than its text (a label or a button cut), or a control that reaches out of the
// window. Geometry only, no pixels. Empty when none.
QStringList layoutProblems(const QWidget& window);

} // namespace finctb::test
