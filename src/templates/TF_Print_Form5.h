#pragma once

#include "platform/report/ReportSource.h"
#include "platform/ui/WindowAnnouncer.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>

class QFrame;
class QPrinter;
class QVBoxLayout;

namespace finctb::db {
class Query;
}
namespace finctb::dbutil {
struct ExportResult;
}
namespace finctb::i18n {
class Translator;
}

namespace finctb::templates {

class HintButton;

// A click handler as a window binds it to a button.
using NotifyEvent = std::function<void(QObject* Sender)>;

// The template of report windows: "Visualiza", "Imprime" and "Sair", translated by the
// shared language dispatcher, and the export routines (spreadsheet and PDF files).
//
// A derived window overrides B_VisualizaClick (and B_ImprimeClick), or binds any handler
// to the buttons through B_VisualizaOnClick / B_ImprimeOnClick in its constructor.
// FormCreate then stores those bindings and puts the click guard in their place: a click
// while one of them runs is refused silently, and the field being edited loses the focus
// (running its exit handler) before the handler starts. Create windows with
// createPrintForm<T>(...), which runs FormCreate once the object is complete.
class TF_Print_Form5 : public QWidget
{
    Q_OBJECT

public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    // Enter moves to the next control (a grid steps through its columns, a memo keeps it).
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void ToolButton6Click(QObject* Sender);
    // The print dialog on the window's printer: printer choice and page range.
    virtual void B_ConfiguraClick(QObject* Sender);
    // Shows the report in a new preview window, modally; the window goes afterwards.
    void Preview(QObject* Sender, const report::ReportSource& Report);
    // The file name the preview's "Salvar PDF" proposes; empty for a plain one.
    virtual QString proposedPdfName() const;

    // Generates the report and prints it on the window's printer after the print dialog;
    // false when the user cancelled.
    bool Imprime(const report::ReportSource& Report);

    // The exports below (dbutil/ReportExport) show a message for a file that could not be
    // written, naming it and the reason, and leave it as it was.

    // All rows of the query into a workbook (sheet "Relatório" and an empty second sheet),
    // then offers to open it.
    void exportar_excel2(db::Query& Q_Registro, const QString& caminho);
    // The report as a PDF file, after asking before overwriting one. Errors generating the
    // report go on.
    void exportar_pdf(const report::ReportSource& ppRelatorio, const QString& caminho);
    // The first NumeroTotalColunas fields (0: all) of every row into a workbook, each value
    // as a number, a date or a text as its text reads, after asking before overwriting.
    void exportar_excel(db::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);
    // The export choice dialog for the query and the report, modally.
    void exportar_relatorio(db::Query& Q_Registro, const report::ReportSource& ppRelatorio,
                            int NumeroTotalColunas);

    // A text of the standard message dialogs ("Warning", "Yes", "No To All"...) in the
    // active language.
    QString dialogCaption(const QString& entry) const;
    // Hands the table's standard dialog captions, in the active language, to the dialogs.
    void applyDialogCaptions();
    // How a saved spreadsheet is opened (tests); empty: the desktop's program for it.
    void setFileOpener(std::function<bool(const QString& path)> opener)
    {
        fileOpener_ = std::move(opener);
    }
    // True while a guarded "Visualiza" or "Imprime" handler runs.
    bool botaoClicado() const { return BotaoClicado; }
    // The printer the print dialog sets up and reports print on.
    QPrinter& printer() const { return *PrintDialog1; }
    // Where a derived window puts its filter controls, below the toolbar.
    QVBoxLayout* clientLayout() const { return clientLayout_; }

    // What a click on each button runs.
    NotifyEvent B_VisualizaOnClick;
    NotifyEvent B_ImprimeOnClick;

    QFrame* Panel_ToolBar;
    QFrame* Bevel_Panel;
    QFrame* Panel_TopToolBar;
    QWidget* ToolBar1;
    HintButton* B_Visualiza;
    HintButton* B_Imprime;
    HintButton* B_Exportar;
    HintButton* B_Envia;
    HintButton* B_Sair;
    QFrame* ToolButton1;
    i18n::Translator* siLang_F_Print_Form5;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ChamaVisualizaFilho(QObject* Sender);
    void ChamaImprimeFilho(QObject* Sender);
    void chamaFilho(const NotifyEvent& handler, QObject* Sender);
    // Opens a saved spreadsheet; false when no program could.
    bool AbrePlanilha(const QString& arquivo);
    // The message that fits an export's result; doneText after a plain success.
    void showResult(const dbutil::ExportResult& result, const QString& doneText);

    bool BotaoClicado = false;
    NotifyEvent EventoVisualizaFilho;
    NotifyEvent EventoImprimeFilho;
    std::unique_ptr<QPrinter> PrintDialog1;
    std::function<bool(const QString& path)> fileOpener_;
    QVBoxLayout* clientLayout_;
};

// The hidden instance the export choice dialog exports through (null when none lives).
extern TF_Print_Form5* F_Print_Form5;

// Creates a report window, runs its creation handler and announces the window
// (ui::WindowAnnouncer); a failing handler frees the window and the error goes on to the
// caller.
template <class T, class... Args> T* createPrintForm(Args&&... args)
{
    static_assert(std::is_base_of_v<TF_Print_Form5, T>);
    std::unique_ptr<T> form(new T(std::forward<Args>(args)...));
    form->FormCreate(form.get());
    ui::announceWindow(form.get());
    return form.release();
}

} // namespace finctb::templates
