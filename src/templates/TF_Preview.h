#pragma once

#include "platform/report/ReportSource.h"

#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPrinter;
class QTimer;

namespace finctb::report {
class ReportViewer;
}
namespace finctb::ui {
class SpeedButton;
}

namespace finctb::templates {

class TNumEdit;

// The preview window: a report's pages one at a time, maximised, with page navigation,
// zoom, printing and a status line. The pages are generated the first time the page box
// gets the focus in each showing, which happens as the window opens: page 1 shows as soon
// as it is laid out, and the rest follow from the event loop (or at once when a page not
// generated yet is asked for, or the report is printed).
class TF_Preview : public QWidget
{
    Q_OBJECT

public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Attaches the report and shows the window modally; returns when it closes.
    void Execute(const report::ReportSource& Report);
    // What Execute does before showing: the report whose pages the window generates.
    void attach(const report::ReportSource& Report) { report_ = Report; }

    virtual void FormShow(QObject* Sender);
    // The page box: entering it generates the pages once per showing; leaving it (or
    // Enter) goes to the typed page; its keys scroll and turn the pages.
    virtual void NumEdit1Enter(QObject* Sender);
    virtual void NumEdit1Exit(QObject* Sender);
    virtual void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    // The page buttons: first, previous, next, last page.
    virtual void SpeedButton3Click(QObject* Sender);
    virtual void SpeedButton4Click(QObject* Sender);
    virtual void SpeedButton5Click(QObject* Sender);
    virtual void SpeedButton6Click(QObject* Sender);
    // The viewer turned a page / has a new status text.
    virtual void ppViewer1PageChange(QObject* Sender);
    virtual void ppViewer1StatusChange(QObject* Sender);
    // A zoom chosen in the list.
    virtual void AdrockComboBox1Change(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    // Asks for a file (proposing proposedPdfName in the documents folder; one question
    // about an existing file) and writes the report to it as PDF.
    virtual void B_SalvarPdfClick(QObject* Sender);
    // The menu's items: print, the page box, the zoom list, close.
    virtual void Imprime1Click(QObject* Sender);
    virtual void Irparapgina1Click(QObject* Sender);
    virtual void Zoom1Click(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);
    // Bound to nothing: print, close.
    virtual void SpeedButton1Click(QObject* Sender);
    virtual void SpeedButton2Click(QObject* Sender);

    // True once the report's pages were generated in this showing.
    bool executed() const { return Executed; }
    // The name "Salvar PDF" proposes ("FIN051_01_2025-03.pdf"); empty: "Relatorio.pdf".
    void setProposedPdfName(const QString& name) { proposedPdfName_ = name; }
    // The printer the print button prints on.
    QPrinter& printer() const { return *printer_; }

    QFrame* ToolBar1;
    ui::SpeedButton* B_Sair;
    ui::SpeedButton* B_Imprime;
    ui::SpeedButton* B_SalvarPdf;
    QFrame* ToolButton7;           // divider
    QFrame* Panel4;                // holds the page and the zoom groups
    QFrame* Panel2;                // the page group
    QLabel* Label2;                // "Paginação"
    ui::SpeedButton* SpeedButton3; // first page
    ui::SpeedButton* SpeedButton4; // previous page
    TNumEdit* NumEdit1;            // the page box
    ui::SpeedButton* SpeedButton5; // next page
    ui::SpeedButton* SpeedButton6; // last page
    QFrame* Panel3;                // the zoom group
    QLabel* Label3;                // "Zoom"
    QComboBox* AdrockComboBox1;    // the zoom list
    report::ReportViewer* ppViewer1;
    QFrame* Panel1; // the status line
    QLabel* L_Status;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* Irparapgina1; // "Ir para página ..."
    QAction* Zoom1;
    QAction* Sair1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The report's pages into the viewer: page 1 now, the rest in slices from the event loop.
    void generatePages();
    void generateNextSlice();

    bool Executed = false;
    QTimer* generationTimer_;
    report::ReportSource report_;
    std::unique_ptr<QPrinter> printer_;
    QString proposedPdfName_;
};

// The preview window a report window has open (null when none).
extern TF_Preview* F_Preview;

} // namespace finctb::templates
