#pragma once

#include "lookup/LookupDialog.h"

#include <QVariantList>

class QLabel;

namespace finctb::lookup {

// The oldest lookup: the caller puts its own statement into query(), with a text parameter
// WordSearch where the search value goes; the search binds it and reopens the statement.
class TF_PesquisaGlobal : public LookupDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    // Set by the caller before Open: the returned column (from 1) and whether the search
    // panel is wanted.
    int ResultField = 1;
    bool WordSearch = false;
    // Every column of the row confirmed by the last Open that ended with OK.
    QVariantList Results;

    // Shows the dialog; the value of column ResultField of the confirmed row, or null.
    QVariant Open();
    // The value of column index (from 1) of the last confirmed row.
    QVariant GetResults(int index) const;

    QLabel* Label1;
    QRadioButton* RadioConteudo;
    QRadioButton* RadioIniciado;
    QRadioButton* RadioFinalizado;

    void Localizar(bool fromSearchText) override;
    void TitleClick(int column) override;
    void Confirmar() override;

    // The name of the parameter the caller's statement holds.
    static inline const QString kWordSearchParam = QStringLiteral("WordSearch");

protected:
    void onShow() override;

private:
    void bindWordSearch();
    QVariantList confirmed_;
};

// The statement ordered by column: the text split at its first "where" and first
// "order by" (whole words, any case), rebuilt with the condition and the new order; the
// same column again reverses an ascending order.
QString orderedStatement(const QString& statement, const QString& column);

} // namespace finctb::lookup

namespace finctb {
extern lookup::TF_PesquisaGlobal* F_PesquisaGlobal;
} // namespace finctb
