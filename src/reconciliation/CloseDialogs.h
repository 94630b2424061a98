#pragma once

#include "close/CloseRecords.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace finctb::reconciliation {

// "Anotar": the disposition and the note of one divergent counterpart of a close, its
// history (author, time) below. A refused note keeps its text and says why; once the
// reviewer has signed off the history is all it shows.
class NoteDialog : public QDialog
{
    Q_OBJECT

public:
    // Keeps a note; throws close::CloseRefused when the store refuses it.
    using Save = std::function<close::Note(close::Disposition, const QString&)>;

    NoteDialog(const QString& counterpart, const QList<close::Note>& history, bool readOnly,
               Save save, QWidget* parent = nullptr);

    // The note kept, once "Salvar" took it.
    const std::optional<close::Note>& saved() const { return saved_; }

    QLabel* lblContraparte;
    QComboBox* cmbDisposicao;
    QPlainTextEdit* mmoNota;
    QLabel* lblRecusa;
    QTableWidget* tblHistorico;
    QPushButton* btnSalvar;

private:
    void trySave();
    void showHistory(const QList<close::Note>& history);

    Save save_;
    QList<close::Note> history_;
    std::optional<close::Note> saved_;
};

// "Reabrir": why the close is reopened, which the new version keeps.
class ReasonDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReasonDialog(const QString& period, QWidget* parent = nullptr);
    QString reason() const;

    QPlainTextEdit* mmoMotivo;
    QPushButton* btnReabrir;
};

// The last close's differences that no longer show in the search.
class ClearedDialog : public QDialog
{
    Q_OBJECT

public:
    ClearedDialog(const QString& period, const QList<close::ClosedRow>& cleared,
                  const QHash<balance::RowKey, close::Note>& notes, QWidget* parent = nullptr);

    QTableWidget* tblRegularizadas;
};

} // namespace finctb::reconciliation
