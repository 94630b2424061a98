#pragma once

#include <QList>

class QAbstractButton;
class QWidget;

namespace finctb::db {
class Query;
}

namespace finctb::ui {

// Opens a query while its window stays alive: the widgets in `locked` (but any that holds
// the cancel button) are disabled, the
// cancel button shows, Esc or the button cancels, closing the window is held back, and the
// SQL wait cursor shows. Everything is restored on every way out. False when the user
// cancelled; server errors throw as Query::open() does.
bool openCancellable(db::Query& query, QWidget* window, const QList<QWidget*>& locked,
                     QAbstractButton* cancelButton);

} // namespace finctb::ui
