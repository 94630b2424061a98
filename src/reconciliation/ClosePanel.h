#pragma once

#include "close/CloseRecords.h"

#include <QFrame>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace finctb::close {
class CarriedForward;
}

namespace finctb::reconciliation {

// The strip under the consultation's caption for the month's close: the close of the
// result on screen (version, who closed it and when, each sign-off) with its actions, and
// what a later search carries forward from the company's last close: the differences of it
// that no longer show, and "Somente novas".
class ClosePanel : public QFrame
{
    Q_OBJECT

public:
    explicit ClosePanel(QWidget* parent = nullptr);

    // The result on screen: not closed (nullopt), or its close and sign-offs; `rows` says
    // whether there is anything to close.
    void showClose(bool rows, const std::optional<close::CloseHeader>& header,
                   const QList<close::SignOff>& signOffs);
    // The last close before the search's period, or none.
    void showCarried(const close::CarriedForward* carried);
    // Whether the focused row can take a note in the current close.
    void setNoteEnabled(bool enabled);

    QLabel* lblFechamento;
    QPushButton* btnFechar;
    QPushButton* btnAnotar;
    QPushButton* btnAssinarPreparador;
    QPushButton* btnAssinarRevisor;
    QPushButton* btnReabrir;
    QLabel* lblRegularizadas;
    QCheckBox* chkSomenteNovas;

signals:
    // "Mostrar" beside the differences that no longer show.
    void showCleared();

private:
    QWidget* carriedLine_;
    bool closed_ = false;
};

// "Fechada por ANA em 05/04/2025 10:12" and the like: a user and a server time as the
// windows show them.
QString byUserAt(const QString& user, const QDateTime& at);

} // namespace finctb::reconciliation
