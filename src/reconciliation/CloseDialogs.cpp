/*
 * Builds three dialogs around the closing of a period: one to annotate a difference, one to ask
 * why a closing is reopened, and one to list differences that no longer appear. NoteDialog is the
 * only one that acts by itself: trySave checks the text, calls the save function it was given and
 * closes only on success. ReasonDialog just collects text, which the caller reads through
 * reason(), and ClearedDialog only displays. The two dialogs with a table share the helpers table
 * and addRow.
 */
#include "reconciliation/CloseDialogs.h"

#include "close/CarriedForward.h"
#include "close/CloseRefused.h"
#include "close/Disposition.h"
#include "platform/report/DisplayFormat.h"
#include "reconciliation/ClosePanel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace finctb::reconciliation {

namespace {

// Gives an empty table that the user can select in but not edit. The last column stretches, so
// callers set widths for the others only.
QTableWidget* table(const char* name, const QStringList& captions, QWidget* parent)
{
    auto* t = new QTableWidget(0, int(captions.size()), parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(captions);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setWordWrap(true);
    return t;
}

// The texts must come in the order of the captions given to table(). The table takes ownership of
// the items.
void addRow(QTableWidget* t, const QStringList& texts)
{
    const int r = t->rowCount();
    t->insertRow(r);
    for (int c = 0; c < texts.size(); ++c)
        t->setItem(r, c, new QTableWidgetItem(texts[c]));
}

} // namespace

// history must run from oldest to newest: its last note fills the fields and is listed first. The
// dialog works on its own copy, to which trySave adds the new note.
NoteDialog::NoteDialog(const QString& counterpart, const QList<close::Note>& history, bool readOnly,
                       Save save, QWidget* parent)
    : QDialog(parent), save_(std::move(save)), history_(history)
{
    setObjectName(QStringLiteral("F_AnotacaoFechamento"));
    setWindowTitle(QStringLiteral("Anotar"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    lblContraparte = new QLabel(counterpart, this);
    lblContraparte->setObjectName(QStringLiteral("lblContraparte"));
    lblContraparte->setWordWrap(true);
    QFont bold = lblContraparte->font();
    bold.setBold(true);
    lblContraparte->setFont(bold);
    layout->addWidget(lblContraparte);

    auto* disposition = new QHBoxLayout;
    disposition->addWidget(new QLabel(QString::fromUtf8("Disposição"), this));
    cmbDisposicao = new QComboBox(this);
    cmbDisposicao->setObjectName(QStringLiteral("cmbDisposicao"));
    // The disposition travels as the item's data and trySave reads it back from there, so neither
    // the order nor the wording of the entries matters to what is saved.
    for (close::Disposition d : close::dispositions())
        cmbDisposicao->addItem(close::dispositionText(d), int(d));
    disposition->addWidget(cmbDisposicao);
    disposition->addStretch(1);
    layout->addLayout(disposition);
    mmoNota = new QPlainTextEdit(this);
    mmoNota->setObjectName(QStringLiteral("mmoNota"));
    mmoNota->setPlaceholderText(QStringLiteral("Nota"));
    layout->addWidget(mmoNota, 1);
    // Hidden until there is something to say: trySave puts a refusal here, and a read-only dialog
    // the reason why it is locked.
    lblRecusa = new QLabel(this);
    lblRecusa->setObjectName(QStringLiteral("lblRecusa"));
    lblRecusa->setWordWrap(true);
    QPalette warning = lblRecusa->palette();
    warning.setColor(QPalette::WindowText, QColor(0xb0, 0x20, 0x20));
    lblRecusa->setPalette(warning);
    lblRecusa->hide();
    layout->addWidget(lblRecusa);

    layout->addWidget(new QLabel(QString::fromUtf8("Histórico"), this));
    tblHistorico = table("tblHistorico",
                         {QString::fromUtf8("Disposição"), QStringLiteral("Usuário"),
                          QStringLiteral("Quando"), QStringLiteral("Nota")},
                         this);
    tblHistorico->setColumnWidth(0, 120);
    tblHistorico->setColumnWidth(1, 110);
    tblHistorico->setColumnWidth(2, 110);
    layout->addWidget(tblHistorico, 1);

    auto* buttons = new QDialogButtonBox(this);
    btnSalvar = buttons->addButton(QStringLiteral("Salvar"), QDialogButtonBox::AcceptRole);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    QPushButton* close = buttons->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnFecharAnotacao"));
    // Connected to trySave and not to accept, so that a refused note leaves the dialog open with
    // its text.
    connect(btnSalvar, &QPushButton::clicked, this, &NoteDialog::trySave);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Editing starts from the current disposition and note. Without a history the combo box stays
    // on its first entry and the note is empty.
    if (!history.isEmpty()) {
        cmbDisposicao->setCurrentIndex(
            cmbDisposicao->findData(int(history.constLast().disposition)));
        mmoNota->setPlainText(history.constLast().text);
    }
    // The note is made read-only rather than disabled, so its text can still be selected and
    // copied. The history below is shown either way.
    if (readOnly) {
        cmbDisposicao->setEnabled(false);
        mmoNota->setReadOnly(true);
        btnSalvar->hide();
        lblRecusa->setText(QString::fromUtf8(
            "O revisor já assinou este fechamento: as anotações não podem mais ser alteradas."));
        lblRecusa->show();
    }
    showHistory(history_);
}

void NoteDialog::showHistory(const QList<close::Note>& history)
{
    // Rebuilt from nothing, as this runs both in the constructor and again after a save.
    tblHistorico->setRowCount(0);
    // The latest first: it is the current disposition.
    for (auto it = history.crbegin(); it != history.crend(); ++it)
        addRow(tblHistorico,
               {close::dispositionText(it->disposition), it->user,
                it->at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")), it->text});
    // Notes wrap and may have several lines; without this each row would keep the default height
    // and cut them off. It has to follow the filling of the rows.
    tblHistorico->resizeRowsToContents();
}

// Two checks feed the same message: noteProblem before the save, and CloseRefused thrown by it.
// Either one leaves saved_ and history_ as they were and the dialog open for another try.
// Exceptions of other types are not caught here.
void NoteDialog::trySave()
{
    const QString text = mmoNota->toPlainText();
    const auto disposition = close::Disposition(cmbDisposicao->currentData().toInt());
    // What the database would refuse is said before asking it; the text stays for fixing.
    QString problem = close::noteProblem(text);
    if (problem.isEmpty()) {
        try {
            saved_ = save_(disposition, text);
        } catch (const close::CloseRefused& refused) {
            problem = QString::fromUtf8(refused.what());
        }
    }
    if (!problem.isEmpty()) {
        lblRecusa->setText(problem);
        lblRecusa->show();
        return;
    }
    // Reached only when save_ returned a note, so saved_ holds a value. What is listed is the note
    // as save_ returned it, not the text of the field.
    history_.append(*saved_);
    showHistory(history_);
    accept();
}

// The dialog reopens nothing itself: it ends accepted or rejected, and the caller acts on that.
ReasonDialog::ReasonDialog(const QString& period, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ReabreFechamento"));
    setWindowTitle(QStringLiteral("Reabrir"));
    resize(480, 240);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(
        QString::fromUtf8("Reabrir o fechamento de %1: o resultado na tela será guardado como uma "
                          "nova versão, e as anteriores ficam como estão. Motivo:")
            .arg(period),
        this);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    mmoMotivo = new QPlainTextEdit(this);
    mmoMotivo->setObjectName(QStringLiteral("mmoMotivo"));
    layout->addWidget(mmoMotivo, 1);
    auto* buttons = new QDialogButtonBox(this);
    btnReabrir = buttons->addButton(QStringLiteral("Reabrir"), QDialogButtonBox::AcceptRole);
    btnReabrir->setObjectName(QStringLiteral("btnConfirmaReabrir"));
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(btnReabrir, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Blanks and line breaks at both ends are dropped, so a reason of nothing but spaces comes back
// empty.
QString ReasonDialog::reason() const
{
    return mmoMotivo->toPlainText().trimmed();
}

// Each row comes from the closing, and its note is found by the row's key. The tables are filled
// once here, and the arguments are not kept.
ClearedDialog::ClearedDialog(const QString& period, const QList<close::ClosedRow>& cleared,
                             const QHash<balance::RowKey, close::Note>& notes, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_DiferencasRegularizadas"));
    setWindowTitle(
        QString::fromUtf8("Diferenças do fechamento de %1 que não aparecem mais").arg(period));
    resize(760, 360);
    auto* layout = new QVBoxLayout(this);
    tblRegularizadas = table("tblRegularizadas",
                             {QString::fromUtf8("Código"), QStringLiteral("Nome"),
                              QStringLiteral("Tipo"), QString::fromUtf8("Dif. saldo final"),
                              QString::fromUtf8("Situação"), QString::fromUtf8("Última anotação")},
                             this);
    // Five widths for six columns: the last, with the note, stretches over the rest.
    const int widths[] = {66, 200, 80, 110, 100};
    for (int c = 0; c < int(std::size(widths)); ++c)
        tblRegularizadas->setColumnWidth(c, widths[c]);
    for (const close::ClosedRow& r : cleared) {
        // constFind adds no entry for a row without a note; the end iterator it returns must not
        // be dereferenced, hence the test below, which leaves that cell empty.
        const auto note = notes.constFind(r.row.key());
        addRow(tblRegularizadas,
               {QString::number(r.row.code), r.row.name, r.row.kind,
                report::formatNumber(QStringLiteral("#,0.00"), r.row.closingDifference(),
                                     report::FormatSettings::brazilian()),
                close::clearedText(),
                note == notes.constEnd()
                    ? QString()
                    : QStringLiteral("%1: %2").arg(close::dispositionText(note->disposition),
                                                   note->text)});
    }
    layout->addWidget(tblRegularizadas, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The standard button would otherwise take its caption from Qt's translation or the platform,
    // not the wording of the other dialogs.
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    // A standard Close button has the reject role, so the box reports it as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace finctb::reconciliation
