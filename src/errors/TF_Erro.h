#pragma once

#include <QDialog>
#include <QString>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace finctb::errors {

// The application-wide exception dialog: shows the server's translation of an error's raw
// message and keeps the raw text for the copy to the clipboard. Errors tagged CTB_ONLINE
// take the accounting road instead (inconsistency list, no dialog).
class TF_Erro : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The application's exception handler. Never throws.
    void Translate(QObject* Sender, std::exception_ptr E);
    virtual void SpeedButton1Click(QObject* Sender);
    virtual void Copiarinformaestcnicas1Click(QObject* Sender);

    // The clipboard text: the two headed parts, each line ended by CR LF.
    QString technicalInformation() const;

    QLabel* Image1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    QToolButton* SpeedButton1;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

    QString sMensagemTecnica;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMessage(std::exception_ptr E, const QString& raw);
    // The inconsistency list of a failed on-line posting; throws when a block fails.
    static void accountingRoad();
};

} // namespace finctb::errors

namespace finctb {
// The library-wide exception dialog; set by the load sequence, cleared by LibExit.
extern errors::TF_Erro* F_Erro;
} // namespace finctb
