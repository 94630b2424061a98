/*
 * Keeps the caption of a result in step with the search it came from. showResult replaces the
 * search line and rebuilds the notices, and clears any stale warning; markStale later puts a
 * warning between the two without touching either. Each notice may end in a link, whose target
 * tells which of the two signals a click emits. texts() reads the lines back from the labels
 * themselves, so it reports what they hold.
 */
#include "reconciliation/ResultCaption.h"

#include "balance/ComparisonResult.h"
#include "balance/SearchLabel.h"
#include "balance/UnlistedRows.h"

#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

namespace finctb::reconciliation {

namespace {

// Link targets: notice() writes them into the href and compares the clicked target with them, so
// both sides must use the same constant.
const char kWithoutMovement[] = "sem-movimento";
const char kLedgerOnly[] = "sem-titulo";

// The link flags are needed beside the selection flag, because setting the interaction flags
// replaces the label's defaults and links would stop responding.
QLabel* wrapped(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                               Qt::LinksAccessibleByKeyboard);
    return l;
}

} // namespace

ResultCaption::ResultCaption(QWidget* parent)
    : QFrame(parent), search_(wrapped("lblPesquisa", this)),
      stale_(wrapped("lblDesatualizado", this)), notices_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("pnlResultado"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 2, 10, 4);
    layout->setSpacing(2);
    QPalette warning = stale_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xA0, 0x30, 0x00));
    stale_->setPalette(warning);
    QFont bold = stale_->font();
    bold.setBold(true);
    stale_->setFont(bold);
    stale_->hide();
    search_->setText(QStringLiteral("Nenhuma pesquisa: informe os filtros e clique em Localizar."));
    layout->addWidget(search_);
    layout->addWidget(stale_);
    notices_->setSpacing(2);
    layout->addLayout(notices_);
}

QLabel* ResultCaption::notice(const QString& text, const char* link)
{
    auto* l = wrapped("lblAviso", this);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    l->setPalette(p);
    l->setTextFormat(Qt::RichText);
    // The text is escaped before the link is added, since the label renders rich text and a "<" or
    // "&" in it would otherwise be read as markup.
    QString html = text.toHtmlEscaped();
    if (link)
        html += QStringLiteral(" — <a href=\"%1\">Mostrar</a>").arg(QLatin1String(link));
    l->setText(html);
    connect(l, &QLabel::linkActivated, this, [this](const QString& target) {
        if (target == QLatin1String(kWithoutMovement))
            emit showWithoutMovement();
        else if (target == QLatin1String(kLedgerOnly))
            emit showLedgerOnly();
    });
    notices_->addWidget(l);
    noticeLabels_ << l;
    return l;
}

void ResultCaption::showResult(const balance::ComparisonResult& result, const QString& company)
{
    hasResult_ = true;
    const balance::SearchLabel label(result, company);
    search_->setText(label.searchLine());
    stale_->hide();
    isStaleShown_ = false;
    // Deleting a label also takes it out of the notices layout. The list is cleared at once so
    // that it keeps no pointers to deleted labels.
    qDeleteAll(noticeLabels_);
    noticeLabels_.clear();
    if (const QString empty = label.emptyText(); !empty.isEmpty())
        notice(empty, nullptr);
    const balance::LeftOut& leftOut = result.leftOut();
    const QStringList lines = balance::leftOutLines(leftOut);
    // One line per kind of thing left out, in leftOutLines' order.
    int line = 0;
    if (!leftOut.withoutMovement.isEmpty())
        notice(lines.value(line++), kWithoutMovement);
    if (!leftOut.ledgerOnly.isEmpty())
        notice(lines.value(line++), kLedgerOnly);
}

void ResultCaption::markStale(Stale why)
{
    // Before the first result there are no rows on screen that a warning could refer to.
    if (!hasResult_)
        return;
    switch (why) {
    case Stale::FiltersChanged:
        stale_->setText(QString::fromUtf8("Filtros alterados: clique em Localizar. O resultado "
                                          "mostrado é o dos filtros anteriores."));
        break;
    case Stale::Cancelled:
        stale_->setText(QString::fromUtf8(
            "Pesquisa cancelada: o resultado mostrado é o da pesquisa anterior."));
        break;
    case Stale::Failed:
        stale_->setText(
            QString::fromUtf8("A pesquisa falhou: o resultado mostrado é o da pesquisa anterior."));
        break;
    }
    // The latest reason replaces an earlier one; the warning stays until showResult hides it.
    stale_->show();
    isStaleShown_ = true;
}

QStringList ResultCaption::texts() const
{
    QStringList lines{search_->text()};
    // isHidden is true only after an explicit hide, so the warning is reported even while the
    // window itself is not on screen. isVisible would miss it then.
    if (!stale_->isHidden())
        lines << stale_->text();
    for (const QLabel* l : noticeLabels_) {
        // The label holds HTML, so it is turned back into plain text, with entities decoded,
        // before the link's words are cut off.
        QTextDocument plain;
        plain.setHtml(l->text());
        lines << plain.toPlainText().remove(QString::fromUtf8(" — Mostrar"));
    }
    return lines;
}

} // namespace finctb::reconciliation
