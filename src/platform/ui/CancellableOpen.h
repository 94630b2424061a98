#pragma once

#include <QList>

class QAbstractButton;
class QWidget;

namespace finctb::db {
class CancellableRun;
class Query;
} // namespace finctb::db

namespace finctb::ui {

// Opens a query while its window stays alive: the widgets in `locked` (but any that holds
// the cancel button) are disabled, the
// cancel button shows, Esc or the button cancels, closing the window is held back, and the
// SQL wait cursor shows. Everything is restored on every way out. False when the user
// cancelled; server errors throw as Query::open() does.
bool openCancellable(db::Query& query, QWidget* window, const QList<QWidget*>& locked,
                     QAbstractButton* cancelButton);
// The same for a run of several statements.
bool openCancellable(db::CancellableRun& run, QWidget* window, const QList<QWidget*>& locked,
                     QAbstractButton* cancelButton);

} // namespace finctb::ui
