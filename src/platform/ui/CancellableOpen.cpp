#include "platform/ui/CancellableOpen.h"

#include "platform/db/DbError.h"
#include "platform/db/ParallelStatements.h"
#include "platform/db/Query.h"
#include "platform/ui/Cursors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

namespace finctb::ui {

namespace {

// While a statement runs: Esc in the window cancels it, and the window refuses to close
// (closing would free the query under the running statement).
class RunningStatementFilter : public QObject
{
public:
    RunningStatementFilter(QWidget* window, db::CancellableRun& run) : window_(window), run_(run) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A close request becomes a cancel: the event is ignored and swallowed, so the window
        // stays until the run has returned.
        if (event->type() == QEvent::Close && watched == window_) {
            event->ignore();
            run_.cancel();
            return true;
        }
        const bool key =
            event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        if (!key || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        // The filter sits on the application and sees the events of every window, so Esc counts
        // only for widgets inside this one.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != window_)
            return false;
        // Claiming the shortcut keeps Esc from closing the window; the key press cancels.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            run_.cancel();
        return true;
    }

private:
    QWidget* window_;
    db::CancellableRun& run_;
};

} // namespace

QLabel* progressLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblPesquisando"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setContentsMargins(8, 0, 8, 0);
    // Room for an hour of waiting, so that the tool bar does not move each second.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(searchingText(3599)) + 16);
    label->hide();
    return label;
}

QString searchingText(qint64 seconds)
{
    return QString::fromUtf8("Pesquisando… %1:%2")
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool openCancellable(db::Query& query, QWidget* window, const QList<QWidget*>& locked,
                     QAbstractButton* cancelButton, QLabel* progress)
{
    if (!query.connection())
        throw db::DbError(QStringLiteral("A consulta não tem banco de dados."));
    db::ParallelStatements run({query.connection()});
    run.add(query);
    return openCancellable(run, window, locked, cancelButton, progress);
}

bool openCancellable(db::CancellableRun& run, QWidget* window, const QList<QWidget*>& locked,
                     QAbstractButton* cancelButton, QLabel* progress)
{
    RunningStatementFilter filter(window, run);

    QList<QPointer<QWidget>> disabled;
    for (QWidget* w : locked)
        // Disabling the cancel button's own parent would disable the button too.
        if (w && w->isEnabled() && !(cancelButton && w->isAncestorOf(cancelButton))) {
            w->setEnabled(false);
            disabled.append(w);
        }
    QMetaObject::Connection cancelClick;
    if (cancelButton) {
        cancelClick = QObject::connect(cancelButton, &QAbstractButton::clicked, &run,
                                       &db::CancellableRun::cancel);
        cancelButton->setEnabled(true);
        cancelButton->show();
    }
    // The time the run has taken, a tick a second, while the statement's wait runs the
    // window's events.
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    if (progress) {
        progress->setText(searchingText(0));
        progress->show();
        QObject::connect(&tick, &QTimer::timeout, progress, [progress, &elapsed] {
            progress->setText(searchingText(elapsed.elapsed() / 1000));
        });
        tick.start(1000);
    }
    qApp->installEventFilter(&filter);
    auto restore = qScopeGuard([&] {
        qApp->removeEventFilter(&filter);
        tick.stop();
        if (progress)
            progress->hide();
        if (cancelButton) {
            QObject::disconnect(cancelClick);
            cancelButton->hide();
        }
        for (const QPointer<QWidget>& w : disabled)
            if (w)
                w->setEnabled(true);
    });
    SqlWaitCursor cursor;
    return run.open();
}

} // namespace finctb::ui
