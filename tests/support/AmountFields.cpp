/*
 * Defines the twelve amount column names in an order the grid fixture relies on: four financial,
 * four accounting, then four differences, so index / 4 picks a band, index % 4 a caption, and
 * reordering would mislabel columns.
 */
#include "support/AmountFields.h"

namespace finctb::test {

const QStringList kAmountFields{"VALOR_ANTERIOR_FINANCEIRO",
                                "VALOR_DEBITO_FINANCEIRO",
                                "VALOR_CREDITO_FINANCEIRO",
                                "VALOR_ATUAL_FINANCEIRO",
                                "VALOR_ANTERIOR_CONTABIL",
                                "VALOR_DEBITO_CONTABIL",
                                "VALOR_CREDITO_CONTABIL",
                                "VALOR_ATUAL_CONTABIL",
                                "DIFF_VALOR_INICIO",
                                "DIFF_DEBITO",
                                "DIFF_CREDITO",
                                "DIFF_VALOR_FINAL"};

} // namespace finctb::test
