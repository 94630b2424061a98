/*
 * Shows a report in a window of its own and generates its pages in slices, so the window keeps
 * answering meanwhile. Showing the window resets it and puts the focus in the page box; the first
 * focus there starts the generation, and a timer asks for the rest. Buttons, menu entries and keys
 * all drive the one viewer, whose signals bring the page number and status back to the controls.
 * Printing and PDF saving complete the generation before they use the document. Hiding the window
 * stops it, since the report's data may be gone afterwards.
 */
#include "templates/TF_Preview.h"

#include "dbutil/ProposedFileName.h"
#include "platform/printing/ReportViewer.h"
#include "platform/report/Devices.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Placement.h"
#include "platform/ui/SpeedButton.h"
#include "templates/ReportPrinting.h"
#include "templates/TF_Global_Form5.h"
#include "templates/TNumEdit.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace finctb::templates {

TF_Preview* F_Preview = nullptr;

namespace {

const QColor kNavy(0, 0, 128);

// The object name is set from the caller's text; the sunken shadow is applied only when there is a
// frame to draw it on.
QFrame* panel(const char* name, QWidget* parent, QFrame::Shape shape = QFrame::NoFrame)
{
    auto* p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameShape(shape);
    if (shape != QFrame::NoFrame)
        p->setFrameShadow(QFrame::Sunken);
    return p;
}

QLabel* navyLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, kNavy);
    label->setPalette(p);
    return label;
}

// The buttons stand at fixed places in the paging panel, so left has to leave room for the
// neighbours: a button at 7 is 25 wide and ends at 32, and the next one starts at 34.
ui::SpeedButton* pageButton(const char* name, const QString& hint, QStyle::StandardPixmap glyph,
                            QWidget* parent, int left)
{
    auto* b =
        new ui::SpeedButton(QString::fromLatin1(name), QString(), hint, parent, QSize(25, 25));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setIcon(parent->style()->standardIcon(glyph));
    b->setShowHint(true);
    b->move(left, 21);
    return b;
}

// A printer: a sheet going in at the top, the body, a printed sheet coming out in front.
// Drawn here because the desktop's icon theme may have none and a blank sheet reads wrong.
QIcon printerGlyph()
{
    // Painted back to front on a 48 by 48 canvas: the body starts at 16 and covers the foot of the
    // fed sheet, which ends at 18, and the printed sheet from 27 on covers the lower part of the
    // body.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor outline(60, 60, 70);
    p.setPen(QPen(outline, 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(13, 4, 22, 14)); // sheet fed in
    p.setBrush(QColor(150, 155, 165));
    p.drawRoundedRect(QRectF(4, 16, 40, 18), 4, 4); // body
    p.setBrush(QColor(90, 200, 90));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(37, 22), 2, 2); // power light
    p.setPen(QPen(outline, 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(11, 27, 26, 17)); // printed sheet
    p.setPen(QPen(kNavy, 2));
    // Two lines of "text" on the printed sheet.
    for (int y : {33, 38})
        p.drawLine(QPointF(15, y), QPointF(33, y));
    return QIcon(pixmap);
}

QAction* menuItem(const char* name, const QString& caption, const QKeySequence& shortcut,
                  QWidget* window, QMenu* menu)
{
    auto* action = new QAction(caption, window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    // The key works wherever the focus is inside this window, and not in other windows of the
    // host.
    action->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(action);
    window->addAction(action); // the shortcut works without the menu open
    return action;
}

} // namespace

// Builds the controls first, then the menu, then the connections and the timer, as each later step
// uses pointers set by the earlier ones. No page is generated here; that waits for the page box to
// get the focus.
TF_Preview::TF_Preview(QWidget* parent)
    : QWidget(parent, Qt::Window), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setFont(ui::formFont());
    resize(979, 692);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    ToolBar1 = panel("ToolBar1", this);
    ToolBar1->setFixedHeight(55);
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(0, 2, 0, 2);
    bar->setSpacing(0);
    B_Sair = new ui::SpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Fechar a janela"), ToolBar1, QSize(65, 50));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Imprime =
        new ui::SpeedButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprimir o relatório"), ToolBar1, QSize(65, 50));
    // The desktop theme's icon is preferred; the drawn one is the fallback.
    B_Imprime->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), printerGlyph()));
    B_SalvarPdf = new ui::SpeedButton(QStringLiteral("B_SalvarPdf"), QStringLiteral("Salvar &PDF"),
                                      QStringLiteral("Salvar o relatório em um arquivo PDF"),
                                      ToolBar1, QSize(80, 50));
    B_SalvarPdf->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    for (ui::SpeedButton* b : {B_Sair, B_Imprime, B_SalvarPdf}) {
        b->setIconSize(QSize(24, 24));
        b->setShowHint(true);
    }
    ToolButton7 = TF_Global_Form5::makeDivider(QStringLiteral("ToolButton7"), ToolBar1);
    Panel4 = panel("Panel4", ToolBar1);
    // Its two children are placed by coordinates, not by a layout: Panel2 takes 0 to 155 and
    // Panel3 starts at 158.
    Panel4->setFixedSize(543, 50);
    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(B_SalvarPdf);
    bar->addWidget(ToolButton7);
    bar->addWidget(Panel4);
    bar->addStretch(1);

    Panel2 = panel("Panel2", Panel4, QFrame::Panel);
    Panel2->setGeometry(0, 0, 155, 49);
    Label2 = navyLabel("Label2", QStringLiteral("Paginação"), Panel2);
    Label2->move(7, 3);
    SpeedButton3 = pageButton("SpeedButton3", QStringLiteral("Primeira página"),
                              QStyle::SP_MediaSkipBackward, Panel2, 7);
    SpeedButton4 = pageButton("SpeedButton4", QStringLiteral("Página anterior"),
                              QStyle::SP_MediaSeekBackward, Panel2, 34);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    // Fits between the buttons: the previous one ends at 59, the box runs from 61 to 95 and the
    // next button starts at 98. Changing one width means moving all that follow.
    NumEdit1->setGeometry(61, 21, 34, 24);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setNumberAlignment(Qt::AlignHCenter);
    // Page numbers are whole.
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    QFont boxFont = ui::formFont();
    boxFont.setPixelSize(13);
    boxFont.setBold(true);
    NumEdit1->setFont(boxFont);
    NumEdit1->setValue(1);
    SpeedButton5 = pageButton("SpeedButton5", QStringLiteral("Próxima página"),
                              QStyle::SP_MediaSeekForward, Panel2, 98);
    SpeedButton6 = pageButton("SpeedButton6", QStringLiteral("Última página"),
                              QStyle::SP_MediaSkipForward, Panel2, 125);

    Panel3 = panel("Panel3", Panel4, QFrame::Panel);
    Panel3->setGeometry(158, 0, 138, 49);
    Label3 = navyLabel("Label3", QStringLiteral("Zoom"), Panel3);
    Label3->move(7, 3);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->setEditable(false);
    // AdrockComboBox1Change recognises the first three entries by these exact texts, so a changed
    // caption must change there too. An entry ending in "%" needs no code of its own.
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"),
                               QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal"),
                               QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"),
                               QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    AdrockComboBox1->setGeometry(7, 21, 124, 24);

    auto* toolBarEdge = panel("ToolBar1BottomEdge", this, QFrame::HLine);
    toolBarEdge->setFixedHeight(2);

    ppViewer1 = new report::ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setFocusPolicy(Qt::NoFocus); // keyboard navigation lives in the page box

    Panel1 = panel("Panel1", this);
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = ui::formFont();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    L_Status->move(11, 1);
    L_Status->resize(900, 13);

    root->addWidget(ToolBar1);
    root->addWidget(toolBarEdge);
    root->addWidget(ppViewer1, 1);
    root->addWidget(Panel1);
    setTabOrder(NumEdit1, AdrockComboBox1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = menuItem("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
                        this, PopupMenu1);
    PopupMenu1->addSeparator();
    Irparapgina1 = menuItem("Irparapgina1", QStringLiteral("Ir para página ..."),
                            QKeySequence(Qt::CTRL | Qt::Key_G), this, PopupMenu1);
    Zoom1 = menuItem("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z), this,
                     PopupMenu1);
    PopupMenu1->addSeparator();
    Sair1 =
        menuItem("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape), this, PopupMenu1);

    // Ties a signal to a handler that expects the sending control, dropping the signal's own
    // arguments. The source keeps its concrete type, which the signal pointer needs, and is
    // captured as a plain QObject for the handler. Going through connectGuarded keeps each handler
    // behind the same guard.
    auto bind = [this](auto* source, auto signal, void (TF_Preview::*handler)(QObject*)) {
        QObject* sender = source;
        ui::connectGuarded(source, signal, this,
                           [this, sender, handler] { (this->*handler)(sender); });
    };
    bind(B_Sair, &QToolButton::clicked, &TF_Preview::B_SairClick);
    bind(B_Imprime, &QToolButton::clicked, &TF_Preview::B_ImprimeClick);
    bind(B_SalvarPdf, &QToolButton::clicked, &TF_Preview::B_SalvarPdfClick);
    bind(SpeedButton3, &QToolButton::clicked, &TF_Preview::SpeedButton3Click);
    bind(SpeedButton4, &QToolButton::clicked, &TF_Preview::SpeedButton4Click);
    bind(SpeedButton5, &QToolButton::clicked, &TF_Preview::SpeedButton5Click);
    bind(SpeedButton6, &QToolButton::clicked, &TF_Preview::SpeedButton6Click);
    bind(NumEdit1, &TNumEdit::OnExit, &TF_Preview::NumEdit1Exit);
    // This signal comes only from a user's choice, also when the same entry is picked again;
    // setting the index in code does not raise it.
    bind(AdrockComboBox1, &QComboBox::activated, &TF_Preview::AdrockComboBox1Change);
    bind(ppViewer1, &report::ReportViewer::pageChanged, &TF_Preview::ppViewer1PageChange);
    bind(ppViewer1, &report::ReportViewer::statusChanged, &TF_Preview::ppViewer1StatusChange);
    bind(Imprime1, &QAction::triggered, &TF_Preview::Imprime1Click);
    bind(Irparapgina1, &QAction::triggered, &TF_Preview::Irparapgina1Click);
    bind(Zoom1, &QAction::triggered, &TF_Preview::Zoom1Click);
    bind(Sair1, &QAction::triggered, &TF_Preview::Sair1Click);
    // Lets eventFilter see the box's focus, key and shortcut events before the box does.
    NumEdit1->installEventFilter(this);

    // The pages after the first are generated a slice at a time between user events.
    generationTimer_ = new QTimer(this);
    // One shot per slice: whoever handles a slice decides whether another is due. With an interval
    // of zero it fires as soon as the event loop has dealt with what is waiting.
    generationTimer_->setSingleShot(true);
    generationTimer_->setInterval(0);
    ui::connectGuarded(generationTimer_, &QTimer::timeout, this, [this] { generateNextSlice(); });
}

TF_Preview::~TF_Preview()
{
    // Another preview may have become the global one meanwhile; its reference must stay.
    if (F_Preview == this)
        F_Preview = nullptr;
}

void TF_Preview::Execute(const report::ReportSource& Report)
{
    // The report has to be attached before the window is shown, because showing it moves the focus
    // to the page box and that starts the generation.
    attach(Report);
    ui::maximise(this);
    ui::showModal(this);
}

void TF_Preview::FormShow(QObject*)
{
    // Forgets the previous showing, so the next focus on the page box generates the pages again.
    Executed = false;
    {
        const QSignalBlocker quiet(AdrockComboBox1);
        // Index 0 is the page width entry, matching the zoom set on the viewer below.
        AdrockComboBox1->setCurrentIndex(0);
    }
    // The list and the viewer agree again when the window is shown a second time.
    ppViewer1->setZoomSetting(report::ReportViewer::ZoomSetting::PageWidth);
    // Must come after Executed is cleared: the focus event it leads to is what calls
    // generatePages.
    NumEdit1->setFocus(Qt::TabFocusReason);
}

void TF_Preview::generatePages()
{
    // A slice still pending from an earlier run must not fire into the new one.
    generationTimer_->stop();
    ppViewer1->generate(report_);
    // Set only after generate returns: if it throws, the flag stays false and the next focus,
    // print or save tries again.
    Executed = true;
    if (ppViewer1->isGenerating())
        generationTimer_->start();
}

void TF_Preview::generateNextSlice()
{
    // The timer is armed again only after the slice succeeds, so a slice that throws ends the
    // chain instead of repeating the error at each tick.
    ppViewer1->generateMore(50);
    if (ppViewer1->isGenerating())
        generationTimer_->start();
}

void TF_Preview::NumEdit1Enter(QObject*)
{
    // The box gains the focus many times while the window is open; only the first one after a
    // showing generates.
    if (!Executed)
        generatePages();
}

void TF_Preview::NumEdit1Exit(QObject*)
{
    // The box holds a floating-point number; it is rounded to text without decimals and read back,
    // so 12.0 becomes "12" and then 12. A number too large for an int reads back as 0.
    ppViewer1->gotoPage(QString::number(NumEdit1->value(), 'f', 0).toInt());
    // A number beyond the pages leaves the box showing the page actually shown.
    if (ppViewer1->absolutePageNo() > 0 && NumEdit1->value() != ppViewer1->absolutePageNo())
        NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::NumEdit1KeyDown(QObject*, int& Key, Qt::KeyboardModifiers Shift)
{
    QScrollBar* v = ppViewer1->verticalScrollBar();
    QScrollBar* h = ppViewer1->horizontalScrollBar();
    // Other flags, such as the one the numeric keypad sets, are masked out, so Ctrl+End on the
    // keypad still counts as Ctrl. The comparison is exact: Ctrl+Shift does not.
    const Qt::KeyboardModifiers mods =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter goes to the typed page while the focus stays in the box.
        NumEdit1Exit(NumEdit1);
        break;
    case Qt::Key_PageUp:
        // Scrolls up within the page first and turns back only from its top, landing at the bottom
        // of the earlier page. With a single step of 20, a press at 150 asks for -50, which the
        // scroll bar holds at 0; the next press turns the page.
        if (v->value() <= 0) {
            ppViewer1->priorPage();
            // The maximum is read after the page change, so it is the range valid for the page now
            // shown.
            v->setValue(v->maximum());
        } else {
            v->setValue(v->value() - 10 * v->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        // The mirror of Page Up. A page that fits the window has a maximum of 0, so each press
        // there goes straight to the next page.
        if (v->value() >= v->maximum()) {
            ppViewer1->nextPage();
            v->setValue(0);
        } else {
            v->setValue(v->value() + 10 * v->singleStep());
        }
        break;
    case Qt::Key_End:
        // Ctrl moves through the document, the plain key within the current page; Home works the
        // same way.
        if (ctrl)
            ppViewer1->lastPage();
        else
            v->setValue(v->maximum());
        break;
    case Qt::Key_Home:
        if (ctrl)
            ppViewer1->firstPage();
        else
            v->setValue(0);
        break;
    case Qt::Key_Left:
        // The scroll bar keeps the value within its range, so the arrow keys need no check at the
        // edges.
        h->setValue(h->value() - h->singleStep());
        break;
    case Qt::Key_Right:
        h->setValue(h->value() + h->singleStep());
        break;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        break;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        break;
    default:
        break;
    }
}

void TF_Preview::SpeedButton3Click(QObject*)
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject*)
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject*)
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject*)
{
    ppViewer1->lastPage();
}

void TF_Preview::ppViewer1PageChange(QObject*)
{
    // Keeps the box in step however the page was changed: buttons, keys or the viewer itself.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*)
{
    L_Status->setText(ppViewer1->status());
}

void TF_Preview::AdrockComboBox1Change(QObject*)
{
    using Zoom = report::ReportViewer::ZoomSetting;
    // The choice is matched by its text, not its index. "75%" loses its last character and gives
    // 75; "Tamanho Normal" and "100%" both end at 100.
    const QString item = AdrockComboBox1->currentText();
    if (item == QStringLiteral("Largura da Página"))
        ppViewer1->setZoomSetting(Zoom::PageWidth);
    else if (item == QStringLiteral("Página Inteira"))
        ppViewer1->setZoomSetting(Zoom::WholePage);
    else if (item == QStringLiteral("Tamanho Normal"))
        ppViewer1->setZoomPercentage(100);
    else if (item.endsWith(u'%'))
        ppViewer1->setZoomPercentage(item.chopped(1).toInt());
    // The scrolling and paging keys are handled in the page box, so it gets the focus back after
    // each choice.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::B_ImprimeClick(QObject*)
{
    // Covers a window whose page box has not had the focus since it was shown, or whose generation
    // failed.
    if (!Executed)
        generatePages();
    // The slices may still be running; without this the document would hold only the pages made so
    // far.
    ppViewer1->finishGeneration();
    printWithDialog(ppViewer1->document(), *printer_);
}

void TF_Preview::B_SalvarPdfClick(QObject*)
{
    ui::DialogService& dialogs = ui::Application::instance().dialogs();
    // The file is asked for before any remaining pages are made, so cancelling costs no waiting.
    const QString fileName = choosePdfFile(
        QStringLiteral("Salvar PDF"),
        proposedPdfName_.isEmpty() ? QStringLiteral("Relatorio.pdf") : proposedPdfName_);
    if (fileName.isEmpty())
        return;
    if (!Executed)
        generatePages();
    ppViewer1->finishGeneration();
    // The last argument is the file name without folder and last extension: "Conta.2.pdf" gives
    // "Conta.2".
    report::writePdf(ppViewer1->document(), fileName, QFileInfo(fileName).completeBaseName());
    dialogs.message(ui::MessageKind::Information,
                    QStringLiteral("Relatório salvo em PDF.\nArquivo: %1")
                        .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath())),
                    {ui::DialogButton::Ok});
}

void TF_Preview::Imprime1Click(QObject*)
{
    // Going through the button means a disabled button disables the menu entry and its shortcut as
    // well.
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click(QObject*)
{
    // Focus alone is enough: the user types the number, and Enter or leaving the box goes to the
    // page.
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click(QObject*)
{
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::B_SairClick(QObject*)
{
    close();
}

void TF_Preview::Sair1Click(QObject*)
{
    B_Sair->click();
}

void TF_Preview::SpeedButton1Click(QObject* Sender)
{
    B_ImprimeClick(Sender);
}

void TF_Preview::SpeedButton2Click(QObject*)
{
    close();
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects pass untouched.
    if (watched != NumEdit1)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // Every way in counts, the window's activation included: that is how the pages
        // appear as the window opens.
        ui::guarded([this] { NumEdit1Enter(NumEdit1); });
        return false;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A copy, because the handler takes the key by reference; changing it there does not alter
        // the event the box receives.
        int code = key->key();
        ui::guarded([&] { NumEdit1KeyDown(NumEdit1, code, key->modifiers()); });
        return false; // the page box gets the key too
    }
    case QEvent::ShortcutOverride: {
        // The menu's shortcuts win over the edit's own (Ctrl+Z is its undo).
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        // Returning true keeps the event from the edit, which then cannot claim the key, and Qt
        // goes on to match it with the window's actions. Those are the ones menuItem added, so
        // Escape closes the window from inside the box too.
        for (const QAction* action : actions())
            if (action->shortcut() == pressed)
                return true;
        return false;
    }
    default:
        return false;
    }
}

void TF_Preview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // resetting then would generate the report again and lose the user's zoom.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(this); });
}

void TF_Preview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The caller may close the dataset once the window is gone: no slice may read it then.
    if (!event->spontaneous() && ppViewer1->isGenerating()) {
        // Both are needed: the timer could still fire a slice already due, and the viewer must
        // know that no more will come. Executed may stay true, as FormShow clears it at the next
        // showing.
        generationTimer_->stop();
        ppViewer1->stopGeneration();
    }
}

void TF_Preview::contextMenuEvent(QContextMenuEvent* event)
{
    // Opens at the pointer and returns at once; the chosen action arrives later through its own
    // signal.
    PopupMenu1->popup(event->globalPos());
}

} // namespace finctb::templates
