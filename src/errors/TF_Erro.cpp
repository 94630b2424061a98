/*
 * Turns an exception that reaches the application into something the user can read. Translate
 * takes the raw text and picks a way: text tagged CTB_ONLINE leads to the window with the
 * accounting inconsistencies, other text to this modal dialog. The dialog shows a sentence taken
 * from the database error itself or from a server function, and keeps the technical text in
 * sMensagemTecnica for the copy command. The queries run on the shared connection, which may be
 * the very thing that failed, so a failure in them falls back to the original error.
 */
#include "errors/TF_Erro.h"

#include "dbutil/Routines.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"
#include "shell/SharedConnection.h"
#include "templates/TF_Single_Form5.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <memory>

namespace finctb {
errors::TF_Erro* F_Erro = nullptr;
}

namespace finctb::errors {

namespace {

const QColor kNavy(0, 0, 128);

// The dialog's frame and backdrop: a navy band on the left, a thin navy border.
QPixmap backdrop(QSize size)
{
    // The coordinates belong to the fixed 479 x 208 form: the rule starts at 159, the left edge of
    // Memo1, and ends 16 short of the right edge, just above the memo's top at 71.
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    QLinearGradient band(0, 0, 0, size.height());
    band.setColorAt(0, QColor(0x1F, 0x3A, 0x7A));
    band.setColorAt(1, QColor(0x0A, 0x24, 0x6A));
    p.fillRect(QRect(0, 0, 146, size.height()), band);
    p.setPen(QColor(0xC8, 0xD2, 0xE6));
    p.drawLine(159, 62, size.width() - 16, 62);
    p.setPen(kNavy);
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
    // height; without the shrink its right and bottom sides would fall outside the pixmap.
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    QFont title = ui::formFont();
    title.setPixelSize(15);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(12, 14, 124, 60), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Mensagem"));
    return pixmap;
}

// Ends every line with CR LF, the last one included: "a\nb" becomes "a\r\nb\r\n". An empty text
// gives a single CR LF, because split returns one empty part for it.
QString crlfLines(const QString& text)
{
    QString normalised = text;
    // CR LF has to go first: replacing the lone CRs before it would turn each CR LF into two line
    // breaks.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(u'\r', u'\n');
    return normalised.split(u'\n').join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Runs one statement on the shared connection and drops its result; an exception passes to the
// caller, which accountingRoad relies on.
void runBlock(const QString& statement)
{
    db::Query q(shell::Data_Base());
    q.setSql({statement});
    q.exec();
}

} // namespace

// The window has no system frame, so the border is part of the picture in Image1, and the fixed
// size keeps that picture and the absolute positions below in agreement.
TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFont(ui::formFont());
    setFixedSize(479, 208);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    // Created before its siblings, so they stack above it although it covers the whole form.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(backdrop(size()));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    // Long words (paths, identifiers) break too, so the memo never scrolls sideways.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Read-only: text can be selected with the mouse, and no caret blinks in it.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Text, kNavy);
    memoPalette.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPalette);
    // Suppresses the editor's own context menu; the request arrives as a signal instead and opens
    // PopupMenu1.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Memo1 has the focus while the dialog is up, so key presses go to it first; eventFilter picks
    // Enter out of them.
    Memo1->installEventFilter(this);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    // Drawn as a button at rest too: flat, it read as a bare link on the white backdrop.
    SpeedButton1->setAutoRaise(false);
    // Without focus of its own the button can't take it from Memo1, where the event filter waits
    // for Enter.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setFont(ui::speedButtonFont());
    QPalette buttonPalette = SpeedButton1->palette();
    buttonPalette.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(buttonPalette);
    ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this,
                       [this] { SpeedButton1Click(SpeedButton1); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    // The tab puts "Enter" in the menu's shortcut column but registers no key; eventFilter does
    // the work.
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar\tEnter"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    ui::connectGuarded(Copiarinformaestcnicas1, &QAction::triggered, this,
                       [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
    ui::connectGuarded(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(Fechar1); });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });
}

// Serves the button, the menu item and, through the latter, Enter. Accepting only hides the
// dialog, so the same object can show the next error.
void TF_Erro::SpeedButton1Click(QObject*)
{
    accept();
}

// The displayed part is read back from Memo1, where lines are separated by bare line feeds, hence
// crlfLines; the extra CR LF leaves a blank line between the two parts.
QString TF_Erro::technicalInformation() const
{
    return QStringLiteral("****** Mensagem Exibida ******\r\n") + crlfLines(Memo1->toPlainText()) +
           QStringLiteral("\r\n") + QStringLiteral("****** Mensagem Técnica ******\r\n") +
           crlfLines(sMensagemTecnica);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*)
{
    ui::Application::instance().dialogs().setClipboardText(technicalInformation());
}

// Return and the keypad's Enter trigger Fechar1, so key and menu item share one path; returning
// true keeps the key from the memo. Other events go on as usual.
bool TF_Erro::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Fechar1->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The tag is matched in capitals only, anywhere in the raw text. When the accounting road ends
// normally this dialog stays closed, even if the list had no rows to show.
void TF_Erro::Translate(QObject*, std::exception_ptr E)
{
    const QString raw = ui::exceptionText(E);
    if (raw.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive)) {
        try {
            accountingRoad();
            return;
        } catch (...) {
            // The road itself failed: the user still learns of the original error.
        }
    }
    showMessage(E, raw);
}

// Looks for the sentence to show in this order: the database error's own user message, the
// server's translation of raw, raw itself.
void TF_Erro::showMessage(std::exception_ptr E, const QString& raw)
{
    sMensagemTecnica = raw;
    QString translated;
    // The type behind an exception_ptr can only be reached by rethrowing it. Anything but a
    // DbError ends in the empty handler and leaves translated empty, which selects the server
    // lookup below.
    try {
        std::rethrow_exception(E);
    } catch (const db::DbError& e) {
        // Failures a user meets in any window (a cancelled statement, a lost connection, a
        // lock) get a sentence of their own; the server's text, SQLSTATE and statement stay
        // in the technical part.
        translated = e.userMessage();
        sMensagemTecnica = e.technicalText();
    } catch (...) {
    }
    // A DbError without a user message also comes here: the lookup still receives raw, while
    // sMensagemTecnica already holds the fuller technical text.
    if (translated.isEmpty()) {
        try {
            db::Query q(shell::Data_Base());
            q.setName(QStringLiteral("F_Erro.mensagem_erro"));
            q.setSql({QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem")});
            // Bound as a parameter, so quotes inside the error text can't break the statement.
            q.bindText(QStringLiteral("1"), raw);
            q.open();
            translated = q.field(QStringLiteral("mensagem")).asString();
        } catch (...) {
            // Without a translation (the connection lost, say) the raw text is better than none.
            translated = raw;
        }
    }
    translated.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setPlainText(translated);
    // Needed on each showing, so that Enter reaches the event filter on Memo1.
    Memo1->setFocus();
    ui::showModal(this);
}

// Has the server record the inconsistencies, lists them if there are some, then clears them. If
// the recording fails, the exception leaves at once and neither window nor clearing follows.
void TF_Erro::accountingRoad()
{
    runBlock(QStringLiteral("SELECT pkg_inconsistencia_contabil.grava_inconsistencia()"));
    // Holds a failure of the window until the window is released and the rows are cleared. Should
    // the clearing throw too, its exception is the one that leaves.
    std::exception_ptr failure;
    TF_ProcessarContabilizacaoInconsistencia* window = nullptr;
    try {
        window = templates::createForm<TF_ProcessarContabilizacaoInconsistencia>();
        F_ProcessarContabilizacaoInconsistencia = window;
        window->reopenQuery();
        if (!window->Q_Inconsistencia.isEmpty())
            ui::showModal(window);
    } catch (...) {
        failure = std::current_exception();
    }
    if (window) {
        // deleteLater postpones the destruction to the event loop, so the global is cleared first
        // and can't point at a deleted window.
        F_ProcessarContabilizacaoInconsistencia = nullptr;
        window->deleteLater();
    }
    // One DO block makes both steps a single statement, which takes effect as a whole or not at
    // all. It runs whether or not the list was shown, so these rows don't turn up in the next
    // list.
    runBlock(
        QStringLiteral("DO $$ BEGIN PERFORM pkg_inconsistencia_contabil.zera_inconsistencia(); "
                       "DELETE FROM talor_fis.inconsistencia_contabilizacao; END $$"));
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace finctb::errors
