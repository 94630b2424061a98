#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QVBoxLayout;

namespace finctb::balance {
class ComparisonResult;
}

namespace finctb::reconciliation {

// The line above the consultation's grid that says which search the grid shows (company,
// period, base date, branches, kinds, advance titles, when, how many rows), what it left out
// although it differs, each with a "Mostrar" that lists it, and why an empty result is
// empty; and, once the filters have changed, a search was cancelled or failed, that the
// rows are those of the previous search.
class ResultCaption : public QFrame
{
    Q_OBJECT

public:
    explicit ResultCaption(QWidget* parent = nullptr);

    // A new result, shown: its label, its notices.
    void showResult(const balance::ComparisonResult& result, const QString& company);
    // What makes the result on screen not the answer to the filters shown.
    enum class Stale
    {
        FiltersChanged,
        Cancelled,
        Failed,
    };
    void markStale(Stale why);
    bool hasResult() const { return hasResult_; }
    // The rows shown are not the answer to the filters shown (markStale since showResult).
    bool isStale() const { return isStaleShown_; }

    // What the caption says, line by line, as the user reads it ("Mostrar" left out).
    QStringList texts() const;

signals:
    // "Mostrar" beside a notice: the counterparts without movement, the ledger-only balances.
    void showWithoutMovement();
    void showLedgerOnly();

private:
    QLabel* notice(const QString& text, const char* link);

    QLabel* search_;
    QLabel* stale_;
    QVBoxLayout* notices_;
    QList<QLabel*> noticeLabels_;
    bool hasResult_ = false;
    bool isStaleShown_ = false;
};

} // namespace finctb::reconciliation
