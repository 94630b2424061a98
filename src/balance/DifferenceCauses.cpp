/*
 * Splits the difference of each divergent comparison row into causes and words them for people.
 * assignCauses() files the documents under their rows, adds up their amounts per cause, and gives
 * what they leave over to the opening balance and then to Unexplained. The resulting RowCauses
 * tell which cause weighs most, while causeNote() words one document and causePartNote() gathers
 * such notes for a whole part. Sums stay in Decimal; doubles serve only for ranking and for
 * showing amounts.
 */
#include "balance/DifferenceCauses.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <cmath>

namespace finctb::balance {

namespace {

double magnitude(const core::Decimal& value)
{
    return std::fabs(value.toString().toDouble());
}

// 1234.5 gives 1234,50: QString::number() ignores the locale and sets no thousands separator, so
// the one dot to replace is the decimal one.
QString money(const core::Decimal& value)
{
    // Two decimals and a comma, as the windows show amounts.
    return QString::number(value.toString().toDouble(), 'f', 2).replace(u'.', u',');
}

QString figureText(const QString& figure)
{
    return figure == QLatin1String("D") ? QStringLiteral("débito") : QStringLiteral("crédito");
}

// "código 102 – Beta Distribuidora", or the code alone when it has no name.
QString counterpartText(qint64 code, const QString& name)
{
    return name.isEmpty() ? QStringLiteral("código %1").arg(code)
                          : QStringLiteral("código %1 – %2").arg(code).arg(name);
}

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString causeText(Cause cause)
{
    switch (cause) {
    case Cause::MovementWithoutPosting:
        return QStringLiteral("Movimento financeiro sem lançamento contábil");
    case Cause::PostingWithoutMovement:
        return QStringLiteral("Lançamento contábil sem movimento financeiro");
    case Cause::AmountDiffers:
        return QStringLiteral("Valor divergente");
    case Cause::DateDiffers:
        return QStringLiteral("Data divergente");
    case Cause::OtherCounterpart:
        return QStringLiteral("Outro código analítico");
    case Cause::OutsideSelection:
        return QStringLiteral("Conta sem código analítico ou fora da seleção");
    case Cause::OpeningDiffers:
        return QStringLiteral("Saldo inicial divergente");
    case Cause::OpenAmountBreak:
        return QStringLiteral("Saldo em aberto não acompanha os movimentos");
    case Cause::LedgerBalanceBreak:
        return QStringLiteral("Saldo contábil não acompanha os lançamentos");
    case Cause::Unexplained:
        return QStringLiteral("Não explicado");
    }
    // Reached only by a value outside the cases; without a default branch the compiler can warn
    // when a new cause has no text.
    return {};
}

std::optional<Cause> causeFromNumber(int number)
{
    // The cast checks nothing, so 0 or 11 must be stopped here; the bound has to grow with the
    // enum.
    if (number < 1 || number > 10)
        return std::nullopt;
    return static_cast<Cause>(number);
}

bool Differences::isZero() const
{
    return opening.isZero() && debits.isZero() && credits.isZero() && closing.isZero();
}

Differences& Differences::operator+=(const Differences& other)
{
    opening += other.opening;
    debits += other.debits;
    credits += other.credits;
    closing += other.closing;
    return *this;
}

Differences Differences::operator-(const Differences& other) const
{
    return {opening + -other.opening, debits + -other.debits, credits + -other.credits,
            closing + -other.closing};
}

bool Differences::operator==(const Differences& other) const
{
    return opening == other.opening && debits == other.debits && credits == other.credits &&
           closing == other.closing;
}

QString causeNote(const CauseDocument& d)
{
    switch (d.cause) {
    case Cause::AmountDiffers:
        if (!d.financialAmount || !d.ledgerAmount)
            return {};
        // The two sides have the amount under different figures. A movement with figure D,
        // otherFigure C and 10 on each side gives "financeiro débito de 10,00, contábil crédito de
        // 10,00"; for a posting the figures swap, since figure belongs to the document's own side.
        if (!d.otherFigure.isEmpty() && d.otherFigure != d.figure) {
            const QString financialFigure = d.movement ? d.figure : d.otherFigure;
            const QString ledgerFigure = d.movement ? d.otherFigure : d.figure;
            return QStringLiteral("financeiro %1 de %2, contábil %3 de %4")
                .arg(figureText(financialFigure), money(*d.financialAmount),
                     figureText(ledgerFigure), money(*d.ledgerAmount));
        }
        return QStringLiteral("financeiro %1, contábil %2")
            .arg(money(*d.financialAmount), money(*d.ledgerAmount));
    case Cause::DateDiffers:
        if (!d.otherDate.isValid())
            return {};
        return d.movement ? QStringLiteral("contabilizado em %1").arg(dayText(d.otherDate))
                          : QStringLiteral("movimento em %1").arg(dayText(d.otherDate));
    case Cause::OtherCounterpart:
        if (!d.otherCode)
            return {};
        return (d.movement ? QStringLiteral("contabilizado no %1")
                           : QStringLiteral("movimento do %1"))
            .arg(counterpartText(*d.otherCode, d.otherName));
    case Cause::OutsideSelection:
        return d.account ? QStringLiteral("conta %1").arg(*d.account)
                         : QStringLiteral("sem código analítico");
    case Cause::OpenAmountBreak: {
        const QString amount =
            money(d.parts.opening.isNegative() ? -d.parts.opening : d.parts.opening);
        // Falls back from the title to the document; with neither, the note speaks of the entity's
        // current account.
        const QString title = d.title.isEmpty() ? d.document : d.title;
        // The cause says what does not follow; the note names what and by how much.
        return title.isEmpty() ? QStringLiteral("conta corrente da entidade: %1").arg(amount)
                               : QStringLiteral("título %1: %2").arg(title, amount);
    }
    case Cause::LedgerBalanceBreak: {
        const QString amount =
            money(d.parts.opening.isNegative() ? -d.parts.opening : d.parts.opening);
        return QStringLiteral("conta %1 em %2: %3")
            .arg(d.account ? QString::number(*d.account) : QString(), dayText(d.date), amount);
    }
    default:
        return {};
    }
}

QString causePartNote(const CausePart& part)
{
    if (part.cause == Cause::OtherCounterpart || part.cause == Cause::OpenAmountBreak ||
        part.cause == Cause::LedgerBalanceBreak) {
        // Equal notes are listed once, in order of first appearance, so ten documents posted to
        // the same other code give one entry.
        QStringList others;
        for (const CauseDocument& d : part.documents) {
            if (part.cause == Cause::OtherCounterpart && !d.otherCode)
                continue;
            const QString other = causeNote(d);
            if (!others.contains(other))
                others << other;
        }
        return others.join(QStringLiteral("; "));
    }
    // assignCauses() leaves divergingSince unset, so an opening part has no note until it is
    // filled in.
    if (part.cause != Cause::OpeningDiffers || !part.divergingSince)
        return {};
    return (part.divergingSince->before ? QStringLiteral("diverge desde antes de %1")
                                        : QStringLiteral("diverge desde %1"))
        .arg(dayText(part.divergingSince->since));
}

// Ranks by closing difference, whatever its sign. When no part changes the closing, as with debits
// and credits of 50 that cancel out, it ranks by the largest of opening, debits and credits
// instead.
std::optional<Cause> RowCauses::mainCause() const
{
    const auto largest = [this](auto amountOf) -> std::optional<Cause> {
        std::optional<Cause> best;
        double bestSize = 0;
        for (const CausePart& part : parts) {
            const double size = amountOf(part.amounts);
            // Strictly greater, starting from 0: a part of zero is never chosen, and on a tie the
            // earlier part stays.
            if (size > bestSize) {
                best = part.cause;
                bestSize = size;
            }
        }
        return best;
    };
    if (auto byClosing = largest([](const Differences& d) { return magnitude(d.closing); }))
        return byClosing;
    return largest([](const Differences& d) {
        return std::max({magnitude(d.opening), magnitude(d.debits), magnitude(d.credits)});
    });
}

QList<RowCauses> assignCauses(const QList<ComparedRow>& rows, const QList<CauseDocument>& documents)
{
    QHash<qint64, QList<int>> rowsOfCode;
    for (int i = 0; i < rows.size(); ++i)
        rowsOfCode[rows[i].code] << i;
    // A code with one row takes its documents whatever their side; with more, side C looks for the
    // Cliente row and any other side for the Fornecedor row. -1 when none fits.
    const auto rowOf = [&](const CauseDocument& d) -> int {
        const QList<int> candidates = rowsOfCode.value(d.code);
        if (candidates.size() == 1)
            return candidates.first();
        const QString tipo =
            d.side == QLatin1String("C") ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor");
        for (int i : candidates)
            if (rows[i].tipo == tipo)
                return i;
        return -1;
    };

    // One map per row, at the row's index; QMap keeps the parts in the order of the Cause values.
    QList<QMap<Cause, CausePart>> parts(rows.size());
    for (const CauseDocument& d : documents) {
        const int i = rowOf(d);
        // Documents with no row, or whose row does not diverge, are left out.
        if (i < 0 || !rows[i].divergent)
            continue;
        auto it = parts[i].find(d.cause);
        if (it == parts[i].end())
            it = parts[i].insert(d.cause, CausePart{d.cause, {}, {}, std::nullopt});
        it->amounts += d.parts;
        it->documents << d;
    }

    QList<RowCauses> result;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows[i].divergent)
            continue;
        Differences explained;
        for (const CausePart& part : parts[i])
            explained += part.amounts;
        // What the documents do not cover of the opening: a difference of 30 with 10 explained
        // leaves 20.
        const core::Decimal opening = rows[i].difference.opening + -explained.opening;
        if (!opening.isZero()) {
            // An opening difference carries through to the closing, so the same amount goes in
            // both while debits and credits stay zero.
            const Differences own{opening, {}, {}, opening};
            parts[i].insert(Cause::OpeningDiffers,
                            CausePart{Cause::OpeningDiffers, own, {}, std::nullopt});
            explained += own;
        }
        // With opening 30, debits 5 and closing 35, and documents covering debits 5 and closing 5,
        // the opening part takes 30 and 30 and nothing is left. Any other rest becomes
        // Unexplained.
        const Differences rest = rows[i].difference - explained;
        if (!rest.isZero())
            parts[i].insert(Cause::Unexplained,
                            CausePart{Cause::Unexplained, rest, {}, std::nullopt});
        result << RowCauses{rows[i], parts[i].values()};
    }
    return result;
}

// A client row and a supplier row can share a code, which is then listed once, at the place of the
// first.
QList<qint64> codesWithOpeningDifference(const QList<RowCauses>& rows)
{
    QList<qint64> codes;
    for (const RowCauses& row : rows)
        for (const CausePart& part : row.parts)
            if (part.cause == Cause::OpeningDiffers && !codes.contains(row.row.code))
                codes << row.row.code;
    return codes;
}

} // namespace finctb::balance
