#pragma once

#include "lookup/LookupDialog.h"

namespace finctb::lookup {

// The filtered lookup every filter panel uses: lists the rows of any SELECT statement,
// narrows them by a search on one column, sorts by a clicked title, returns one column of
// the confirmed row. The search text and case option stay from one lookup to the next.
class TF_PesquisaGlobal5 : public LookupDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // ResultField, DefaultField and DefaultOperator count from 1 ("Iniciado" is operator 1,
    // "Contendo" 3). Returns the value typed by the column, or null when cancelled. Params
    // are values for named parameters of SQL, bound for the lookup's every search.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString& OrderField = QString(),
                  const QVariantMap& Params = {});
};

// The older form of the same dialog: operators start with "Contendo", no initial order, no
// special ROWID column, and a search never confirms by itself.
class TF_PesquisaGlobal2 : public LookupDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style);

protected:
    void afterSearch(int rows, bool fromSearchText) override;
    void onShow() override;
};

} // namespace finctb::lookup

namespace finctb {
extern lookup::TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern lookup::TF_PesquisaGlobal2* F_PesquisaGlobal2;
} // namespace finctb
