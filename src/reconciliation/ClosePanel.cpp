/*
 * Builds the strip that shows the state of a close, and sets its texts and buttons from what it is
 * handed; it stores no records of its own. The constructor creates every widget and ends in the
 * "nothing to close" state through showClose. After that showClose drives the upper line and
 * showCarried the lower one, independently of each other. The only state shared between calls is
 * closed_, which showClose sets and setNoteEnabled reads, so a new close has to be shown before
 * the note button is enabled for a row.
 */
#include "reconciliation/ClosePanel.h"

#include "close/CarriedForward.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace finctb::reconciliation {

// The time is converted to the local zone before it is formatted, so ANA at 10:12 local time gives
// "ANA em 05/04/2025 10:12". Both texts go into one arg call, which keeps a "%1" inside a user
// name from being taken as a placeholder.
QString byUserAt(const QString& user, const QDateTime& at)
{
    return QStringLiteral("%1 em %2")
        .arg(user, at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

ClosePanel::ClosePanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlFechamento"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 2, 10, 2);
    layout->setSpacing(2);

    auto* state = new QHBoxLayout;
    state->setSpacing(6);
    lblFechamento = new QLabel(this);
    lblFechamento->setObjectName(QStringLiteral("lblFechamento"));
    // The sign-offs wrap under the close rather than push the buttons off a 1024 screen.
    lblFechamento->setWordWrap(true);
    lblFechamento->setMinimumWidth(200);
    state->addWidget(lblFechamento, 1);
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Enter from pressing one of these buttons when the panel sits in a dialog.
        b->setAutoDefault(false);
        state->addWidget(b);
        return b;
    };
    btnFechar = button("btnFechar", "Fechar conciliação");
    btnAnotar = button("btnAnotar", "Anotar");
    btnAssinarPreparador = button("btnAssinarPreparador", "Assinar como preparador");
    btnAssinarRevisor = button("btnAssinarRevisor", "Assinar como revisor");
    btnReabrir = button("btnReabrir", "Reabrir");
    layout->addLayout(state);

    carriedLine_ = new QWidget(this);
    auto* carried = new QHBoxLayout(carriedLine_);
    carried->setContentsMargins(0, 0, 0, 0);
    lblRegularizadas = new QLabel(carriedLine_);
    lblRegularizadas->setObjectName(QStringLiteral("lblRegularizadas"));
    lblRegularizadas->setTextFormat(Qt::RichText);
    lblRegularizadas->setWordWrap(true);
    // The target of the link is ignored: the label holds a single link, whose "#" is only there to
    // make it clickable.
    connect(lblRegularizadas, &QLabel::linkActivated, this, [this] { emit showCleared(); });
    carried->addWidget(lblRegularizadas, 1);
    chkSomenteNovas = new QCheckBox(QStringLiteral("Somente novas"), carriedLine_);
    chkSomenteNovas->setObjectName(QStringLiteral("chkSomenteNovas"));
    carried->addWidget(chkSomenteNovas);
    layout->addWidget(carriedLine_);
    carriedLine_->hide();
    // Has to come after all the buttons exist, since showClose sets the visibility of each.
    showClose(false, std::nullopt, {});
}

void ClosePanel::showClose(bool rows, const std::optional<close::CloseHeader>& header,
                           const QList<close::SignOff>& signOffs)
{
    closed_ = header.has_value();
    const close::SignOff* preparer = nullptr;
    const close::SignOff* reviewer = nullptr;
    // These pointers lead into signOffs and serve only within this call. If a role came twice, the
    // later entry would win; any role other than Preparer counts as the reviewer.
    for (const close::SignOff& s : signOffs)
        (s.role == close::SignOffRole::Preparer ? preparer : reviewer) = &s;
    if (!header) {
        lblFechamento->setText(rows ? QString::fromUtf8("Conciliação não fechada.") : QString());
    } else {
        QStringList parts;
        parts << QString::fromUtf8("Fechamento de %1 (versão %2) por %3")
                     .arg(header->periodText())
                     .arg(header->version)
                     .arg(byUserAt(header->user, header->closedAt));
        // Only a close that carries a reason gets the "reaberto" part; without one the line goes
        // straight to the sign-offs.
        if (!header->reason.isEmpty())
            parts << QStringLiteral("reaberto: %1").arg(header->reason);
        const auto signedText = [](const close::SignOff* s, close::SignOffRole role) {
            return QStringLiteral("%1: %2").arg(close::signOffRoleText(role),
                                                s ? byUserAt(s->user, s->at)
                                                  : QString::fromUtf8("não assinado"));
        };
        parts << signedText(preparer, close::SignOffRole::Preparer)
              << signedText(reviewer, close::SignOffRole::Reviewer);
        lblFechamento->setText(parts.join(QStringLiteral(" · ")));
    }
    // A result without rows keeps "Fechar conciliação" visible but disabled; once closed, the
    // button gives way to the others.
    btnFechar->setVisible(!closed_);
    btnFechar->setEnabled(rows && !closed_);
    btnAnotar->setVisible(closed_);
    btnAssinarPreparador->setVisible(closed_ && !preparer);
    // The sign-offs go in order: the reviewer's button appears only after the preparer has signed,
    // and goes once the reviewer has too.
    btnAssinarRevisor->setVisible(closed_ && preparer && !reviewer);
    btnReabrir->setVisible(closed_);
}

// showClose changes only the visibility of btnAnotar, so whether it is enabled is decided here
// alone.
void ClosePanel::setNoteEnabled(bool enabled)
{
    btnAnotar->setEnabled(closed_ && enabled);
}

void ClosePanel::showCarried(const close::CarriedForward* carried)
{
    // The filter is dropped for every new search, even with nothing carried. If the box was
    // checked this emits its toggled signal before the new count is shown.
    chkSomenteNovas->setChecked(false);
    if (!carried) {
        carriedLine_->hide();
        return;
    }
    // Rows not known from the last close: with five divergent rows of which three are known, the
    // box reads "Somente novas (2)".
    int fresh = 0;
    for (const close::CarriedRow& row : carried->divergent())
        fresh += row.known ? 0 : 1;
    // How many it leaves, so that an empty grid under it is no puzzle.
    chkSomenteNovas->setText(QStringLiteral("Somente novas (%1)").arg(fresh));
    const int cleared = int(carried->cleared().size());
    const QString period = carried->lastClose().periodText();
    if (cleared == 0)
        lblRegularizadas->setText(
            QString::fromUtf8("Comparada ao fechamento de %1: todas as diferenças dele aparecem.")
                .arg(period));
    else
        lblRegularizadas->setText(
            QString::fromUtf8("%1 %2 do fechamento de %3 não %4 mais — <a href=\"#\">Mostrar</a>")
                .arg(cleared)
                .arg(cleared == 1 ? QString::fromUtf8("diferença")
                                  : QString::fromUtf8("diferenças"))
                .arg(period)
                .arg(cleared == 1 ? QStringLiteral("aparece") : QStringLiteral("aparecem")));
    carriedLine_->show();
}

} // namespace finctb::reconciliation
