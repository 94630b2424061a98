/*
 * Lets the user pick a format and a path, then has a second report window, not shown here, write
 * the file. FormCreate has to run after construction, because it builds that engine window. The
 * opener sets Q_Registro and ppRelatorio, and the click on "Salvar" hands one of the two to the
 * engine. The dialog owns the engine; F_Print_Form5 merely points at it until FormDestroy releases
 * it.
 */
#include "templates/TF_RelatorioExportar.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "templates/TF_Print_Form5.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace finctb::templates {

TF_RelatorioExportar* F_RelatorioExportar = nullptr;

namespace {

// Subtracted from each top below: a row given as 74 lands at y = 37 inside the body widget.
constexpr int kStripHeight = 37; // client coordinates of the layout start above the body

// The label belongs to parent. Its text ends at x = right, so with right = 70 it spans 0 to 70 and
// leaves 5 pixels before the fields at 75.
QLabel* rightLabel(const char* name, const QString& text, QWidget* parent, int right, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(right - 70, top - kStripHeight, 70, 21);
    return label;
}

} // namespace

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);

    // The inherited button is relabelled, so "Salvar" arrives in B_LocalizaClick.
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setHint(QStringLiteral("Salvar"));
    b_detalhe->hide();
    b_imprime->hide();

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("body"));
    clientLayout()->addWidget(body, 1);

    Label1 = rightLabel("Label1", QStringLiteral("Formato"), body, 70, 74);
    cxComboFormaExportar = new QComboBox(body);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->setEditable(true); // its text can be typed over
    cxComboFormaExportar->setInsertPolicy(QComboBox::NoInsert);
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(75, 74 - kStripHeight, 219, 21);

    Label11 = rightLabel("Label11", QStringLiteral("Caminho"), body, 70, 104);
    caminho = new QLineEdit(body);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(75, 104 - kStripHeight, 331, 21);

    b_arquivo =
        new ui::SpeedButton(QStringLiteral("b_arquivo"), QString(), QString(), body, QSize(20, 22));
    b_arquivo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    b_arquivo->move(75 + 331 + 2, 104 - kStripHeight - 1);
    ui::connectGuarded(b_arquivo, &QToolButton::clicked, this,
                       [this] { b_arquivoClick(b_arquivo); });
    setTabOrder(cxComboFormaExportar, caminho);
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // Named with its class because a destructor cannot reach a derived override.
    ui::guarded([this] { TF_RelatorioExportar::FormDestroy(this); });
}

void TF_RelatorioExportar::FormCreate(QObject* Sender)
{
    TF_Consult_Form5::FormCreate(Sender);
    // The engine has no parent, so engine_ is its sole owner. If its creation throws, engine_
    // stays empty.
    engine_.reset(createPrintForm<TF_Print_Form5>());
    F_Print_Form5 = engine_.get();
}

void TF_RelatorioExportar::FormShow(QObject* Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject* Sender)
{
    TF_Consult_Form5::FormDestroy(Sender);
    engine_.reset(); // clears F_Print_Form5 when it is this one
}

void TF_RelatorioExportar::b_arquivoClick(QObject*)
{
    const QString chosen = ui::Application::instance().dialogs().saveFileName(
        QStringLiteral("Salvar como"), caminho->text(), QString(), QStringLiteral("xlsx"));
    // An empty answer keeps the path already in the box.
    if (!chosen.isEmpty())
        caminho->setText(chosen);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    const QString path = caminho->text();
    if (path.isEmpty()) {
        ui::Application::instance().dialogs().message(
            ui::MessageKind::Information,
            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, "
                           "verifique!"),
            {ui::DialogButton::Ok});
        caminho->setFocus(Qt::OtherFocusReason);
        return;
    }
    // engine_ is empty when FormCreate has not run to its end, or after FormDestroy.
    if (!engine_)
        throw Error(QStringLiteral("A janela de exportação não foi criada por inteiro."));
    // Both tests are needed because the box is editable: typing over "Excel" can leave index 0
    // current. Text that differs from the first entry, such as "Exce", takes the PDF branch.
    const bool excel = cxComboFormaExportar->currentIndex() == 0 &&
                       cxComboFormaExportar->currentText() == cxComboFormaExportar->itemText(0);
    if (excel) {
        // Only the spreadsheet needs the query, so a PDF can be made while Q_Registro is null. The
        // query is borrowed and has to outlive the click.
        if (!Q_Registro)
            throw Error(QStringLiteral("Não há consulta para exportar."));
        engine_->exportar_excel2(*Q_Registro, path);
        return;
    }
    // The extension goes on in every case, as stored paths and habits expect.
    engine_->exportar_pdf(ppRelatorio, path + QStringLiteral(".pdf"));
}

} // namespace finctb::templates
