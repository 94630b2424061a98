#pragma once

#include <QList>

class QAbstractButton;
class QLabel;
class QWidget;

namespace finctb::db {
class CancellableRun;
class Query;
} // namespace finctb::db

namespace finctb::ui {

// Opens a query while its window stays alive: the widgets in `locked` (but any that holds
// the cancel button) are disabled, the
// cancel button shows, Esc or the button cancels, closing the window is held back, and the
// SQL wait cursor shows, and `progress` (when given) reads "Pesquisando… 0:07", the time
// the run has taken. Everything is restored on every way out. False when the user
// cancelled; server errors throw as Query::open() does.
bool openCancellable(db::Query& query, QWidget* window, const QList<QWidget*>& locked,
                     QAbstractButton* cancelButton, QLabel* progress = nullptr);
// The same for a run of several statements.
bool openCancellable(db::CancellableRun& run, QWidget* window, const QList<QWidget*>& locked,
                     QAbstractButton* cancelButton, QLabel* progress = nullptr);

// A hidden label for a window's tool bar that openCancellable shows while it runs.
QLabel* progressLabel(QWidget* parent);

// What a progress label reads after `seconds` of a run.
QString searchingText(qint64 seconds);

} // namespace finctb::ui
