/*
 * Turns the shared filter controls into a balance search, or stops the action at the control that
 * is wrong. parameters() reads the controls as they stand; search() then checks the typed dates,
 * the date rules, the base date and the branches in that order, and passes a SearchRefused to
 * refuse(). The class refers to widgets it does not own, so they must outlive it. The pair of
 * dates last confirmed is kept between searches, and is mutable because search() is const.
 */
#include "conference/SearchFilters.h"

#include "balance/BalanceSearch.h"
#include "conference/CompanyBranchFilter.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateEdit.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace finctb::conference {

SearchFilters::SearchFilters(CompanyBranchFilter& companies, QPlainTextEdit& branches,
                             ui::DateEdit& start, ui::DateEdit& end, ui::DateEdit& base,
                             QCheckBox& clients, QCheckBox& suppliers, QCheckBox& onlyDifferences,
                             DateMessages dateMessages)
    : companies_(companies), branches_(branches), start_(start), end_(end), base_(base),
      clients_(clients), suppliers_(suppliers), onlyDifferences_(onlyDifferences),
      dateMessages_(std::move(dateMessages))
{
}

balance::BalanceParameters SearchFilters::parameters() const
{
    balance::BalanceParameters p;
    p.codigoEmpresa = companies_.selectedCode();
    p.dataInicial = start_.date();
    p.dataFinal = end_.date();
    p.dataBase = base_.date();
    p.cliente = clients_.isChecked();
    p.fornecedor = suppliers_.isChecked();
    p.statusDif = onlyDifferences_.isChecked();
    return p;
}

balance::BalanceSearch SearchFilters::search(db::Connection& connection) const
{
    balance::BalanceSearch search;
    search.parameters = parameters();
    try {
        // Runs before checkDates because the parameters carry dates, not text: a typed 31/02/2025
        // arrives there as an invalid date, and its wording can be quoted only from the control.
        checkTypedDates();
        balance::checkDates(search.parameters);
        confirmBaseDate(search.parameters);
        balance::resolveBranches(connection, search, memoLines(branches_));
    } catch (const balance::SearchRefused& refused) {
        refuse(refused);
    }
    return search;
}

void SearchFilters::checkTypedDates() const
{
    for (ui::DateEdit* edit : {&start_, &end_, &base_})
        if (!edit->isEmpty() && !edit->date().isValid())
            ui::refuse(ui::MessageKind::Warning,
                       QString::fromUtf8("Data inválida: %1.").arg(edit->text().trimmed()), edit);
}

void SearchFilters::confirmBaseDate(const balance::BalanceParameters& p) const
{
    // With a period ending 31/03/2025, a base date of 31/03 or later passes unasked. One of 28/02
    // asks, and asks again once either date differs from the confirmed pair; a No is not stored.
    if (p.dataBase >= p.dataFinal || confirmedBase_ == std::pair(p.dataBase, p.dataFinal))
        return;
    const QString question =
        QString::fromUtf8("A Data Base (%1) é anterior ao fim do período (%2): os recebimentos, "
                          "pagamentos e baixas posteriores a ela ficam fora do financeiro, os "
                          "lançamentos contábeis não, e as moedas são convertidas na cotação "
                          "dela. Deseja continuar?")
            .arg(formatShortDate(p.dataBase), formatShortDate(p.dataFinal));
    if (ui::Application::instance().dialogs().message(
            ui::MessageKind::Confirmation, question,
            {ui::DialogButton::Yes, ui::DialogButton::No}) != ui::DialogButton::Yes) {
        base_.setFocus();
        throw Abort();
    }
    confirmedBase_ = {p.dataBase, p.dataFinal};
}

void SearchFilters::refuse(const balance::SearchRefused& refused) const
{
    using balance::Refusal;
    // The cases have no break because they count on ui::refuse leaving by exception; if it
    // returned, control would run on into the next case's message.
    switch (refused.reason()) {
    case Refusal::NoStartDate:
        ui::refuse(ui::MessageKind::Warning, dateMessages_.start, &start_);
    case Refusal::NoEndDate:
        ui::refuse(ui::MessageKind::Warning, dateMessages_.end, &end_);
    case Refusal::NoBaseDate:
        ui::refuse(ui::MessageKind::Warning, dateMessages_.base, &base_);
    case Refusal::EndBeforeStart:
        ui::refuse(ui::MessageKind::Warning,
                   QString::fromUtf8("A data final é anterior à data inicial."), &end_);
    case Refusal::NoBranch:
        ui::refuse(ui::MessageKind::Error, QString::fromUtf8("É necessário informar a filial!"),
                   &branches_);
    case Refusal::UnknownBranch:
        ui::refuse(ui::MessageKind::Error,
                   QString::fromUtf8("Filial (%1) não cadastrada para empresa informada!")
                       .arg(refused.subject()),
                   &branches_);
    // No control held here is tied to these two reasons, so the refusal goes on to the caller as
    // it came.
    case Refusal::UnknownCompany:
    case Refusal::CompanyNotPermitted:
        break;
    }
    throw refused;
}

void SearchFilters::endDateExited()
{
    // An invalid end date must not leave an earlier base date standing, so the base is emptied in
    // that case.
    base_.setDate(end_.date());
    if (!end_.date().isValid())
        base_.clear();
}

} // namespace finctb::conference
