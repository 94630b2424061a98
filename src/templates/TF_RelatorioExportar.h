#pragma once

#include "platform/report/ReportSource.h"
#include "templates/TF_Consult_Form5.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace finctb::db {
class Query;
}

namespace finctb::templates {

class TF_Print_Form5;

// The export choice: the report's query rows as a spreadsheet ("Excel") or the printed
// report as a PDF file ("PDF"), saved where the path box says. The files are written by
// a hidden report window created with the dialog.
class TF_RelatorioExportar : public TF_Consult_Form5
{
    Q_OBJECT

public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    // "Salvar": the export in the chosen format.
    void B_LocalizaClick(QObject* Sender) override;
    // The save dialog; a confirmed choice fills the path box.
    virtual void b_arquivoClick(QObject* Sender);

    // The export engine, made by FormCreate.
    TF_Print_Form5* engine() const { return engine_.get(); }

    QLabel* Label1;
    QComboBox* cxComboFormaExportar;
    QLabel* Label11;
    QLineEdit* caminho;
    ui::SpeedButton* b_arquivo;

    // Set by the opener before the window is shown.
    db::Query* Q_Registro = nullptr;
    report::ReportSource ppRelatorio;
    int NumeroTotalColunas = 0;

private:
    std::unique_ptr<TF_Print_Form5> engine_;
};

// The export dialog a report window has open (null when none).
extern TF_RelatorioExportar* F_RelatorioExportar;

} // namespace finctb::templates
