#include "ScreenTour.h"

#include "Plugin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <libpq-fe.h>

namespace {

// The demo data's busy month, and a period it has nothing in.
const QString kFrom = QStringLiteral("01/03/2025");
const QString kTo = QStringLiteral("31/03/2025");
const QString kEmptyFrom = QStringLiteral("01/01/1990");
const QString kEmptyTo = QStringLiteral("31/01/1990");

constexpr int kShort = 700;   // a dialog opening
constexpr int kSearch = 2500; // a statement on the demo data and the window it fills

constexpr char kConsultation[] = "F_DivergenciaContabilFinanceiro";
constexpr char kConference[] = "F_RConferenciaContabilFinanceiro";

} // namespace

ScreenTour::ScreenTour(Plugin& plugin, PGconn* connection, QString directory)
    : plugin_(plugin), connection_(connection), directory_(std::move(directory))
{
    addStops();
}

void ScreenTour::addStops()
{
    stop("host", kShort, [] {});

    // The consultation, as a user meets it.
    stop("conciliacao", kSearch, [this] { plugin_.openDivergencia(false); });
    step({}, [this] { leave(kConsultation, "cmbEmpresa"); }); // loads the company's branches
    stop("conciliacao-filiais", kShort, [this] { click(kConsultation, "b_filial"); });
    step({}, [this] { closeModal(); });
    stop("conciliacao-sem-data-base", kShort, [this] {
        type(kConsultation, "edtDataBase", QString());
        click(kConsultation, "B_Localiza");
    });
    step({}, [this] { closeModal(); });
    stop("conciliacao-resultado", kSearch, [this] {
        period(kConsultation, kFrom, kTo);
        click(kConsultation, "B_Localiza");
    });
    stop("conciliacao-detalhe", kSearch, [this] { click(kConsultation, "b_detalhe"); });
    step({}, [this] { closeModal(); });
    stop("conciliacao-exportar", kShort, [this] { click(kConsultation, "btnExportaExcel"); });
    stop("conciliacao-exportada", kSearch, [this] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            problems_ << QStringLiteral("the export's file dialog is not open");
            return;
        }
        // As a user would: a name typed into the dialog's field, then its save button.
        dialog->setDirectory(directory_);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (!name || !save) {
            problems_ << QStringLiteral(
                "the export's file dialog has no name field or save button");
            return;
        }
        name->setText(QStringLiteral("conciliacao.xlsx"));
        QMetaObject::invokeMethod(save, &QAbstractButton::click, Qt::QueuedConnection);
    });
    step({}, [this] { closeModal(); });
    stop("conciliacao-fin051", kSearch, [this] { click(kConsultation, "b_imprime"); });
    step({}, [this] { closeModal(); });
    step({}, [this] { closeWindow(kConsultation); });

    // FIN051 from the host's menu.
    stop("fin051", kSearch, [this] { plugin_.openConferencia(false); });
    stop("fin051-contas", kShort, [this] { click(kConference, "btnConta"); });
    step({}, [this] { closeModal(); });
    stop("fin051-entidade", kShort, [this] { click(kConference, "btnEntidade"); });
    step({}, [this] { closeModal(); });
    stop("fin051-especies", kShort, [this] { click(kConference, "btnEspecies"); });
    step({}, [this] { closeModal(); });
    stop("fin051-sem-dados", kSearch, [this] {
        period(kConference, kEmptyFrom, kEmptyTo);
        click(kConference, "B_Visualiza");
    });
    step({}, [this] { closeModal(); });
    stop("fin051-visualiza", kSearch, [this] {
        period(kConference, kFrom, kTo);
        click(kConference, "B_Visualiza");
    });
    stop("fin051-visualiza-imprime", kShort, [this] { clickInModal("B_Imprime"); });
    step({}, [this] { closeModal(); }); // the print dialog
    step({}, [this] { closeModal(); }); // the preview
    stop("fin051-imprime", kShort, [this] { click(kConference, "B_Imprime"); });
    step({}, [this] { closeModal(); });
    // A failing statement, as a server that gives up on it would make it fail.
    stop("fin051-erro", kSearch, [this] {
        sql("SET statement_timeout = 1");
        click(kConference, "B_Visualiza");
    });
    step({}, [this] {
        closeModal();
        sql("RESET statement_timeout");
    });
    step({}, [this] { closeWindow(kConference); });
}

void ScreenTour::stop(const QString& picture, int settleMs, std::function<void()> act)
{
    stops_.push_back({picture, settleMs, std::move(act)});
}

void ScreenTour::step(const QString& picture, std::function<void()> act)
{
    stop(picture, kShort, std::move(act));
}

void ScreenTour::start()
{
    QDir().mkpath(directory_);
    QTimer::singleShot(kSearch, this, [this] { runNext(); });
}

void ScreenTour::runNext()
{
    if (next_ == stops_.size()) {
        QApplication::quit();
        return;
    }
    const Stop& current = stops_[next_++];
    // The picture and the next stop are due before the act runs: an act that opens a modal
    // window only returns once it closes, and the tour goes on inside that window's loop.
    const QString picture = current.picture;
    QTimer::singleShot(current.settleMs, this, [this, picture] {
        if (!picture.isEmpty())
            save(picture);
        runNext();
    });
    current.act();
}

void ScreenTour::save(const QString& picture)
{
    const QString file =
        QDir(directory_)
            .filePath(
                QStringLiteral("%1-%2.png").arg(++pictures_, 2, 10, QLatin1Char('0')).arg(picture));
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(file, "PNG"))
        problems_ << QStringLiteral("could not save %1").arg(file);
    else
        std::printf("finctb-host: %s\n", qPrintable(file));
}

QWidget* ScreenTour::window(const char* objectName)
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->isVisible() && w->objectName() == QLatin1String(objectName))
            return w;
    problems_ << QStringLiteral("window %1 not open").arg(QLatin1String(objectName));
    return nullptr;
}

QWidget* ScreenTour::child(const char* windowName, const char* childName)
{
    QWidget* w = window(windowName);
    QWidget* c = w ? w->findChild<QWidget*>(QLatin1String(childName)) : nullptr;
    if (w && !c)
        problems_ << QStringLiteral("%1 has no %2")
                         .arg(QLatin1String(windowName), QLatin1String(childName));
    return c;
}

void ScreenTour::click(const char* windowName, const char* buttonName)
{
    if (auto* button = qobject_cast<QAbstractButton*>(child(windowName, buttonName)))
        // Queued: a button that opens a modal window would hold this stop until it closes.
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void ScreenTour::clickInModal(const char* buttonName)
{
    QWidget* modal = QApplication::activeModalWidget();
    auto* button = modal ? modal->findChild<QAbstractButton*>(QLatin1String(buttonName)) : nullptr;
    if (!button) {
        problems_ << QStringLiteral("no %1 in the modal window").arg(QLatin1String(buttonName));
        return;
    }
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void ScreenTour::type(const char* windowName, const char* editName, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(child(windowName, editName)))
        edit->setText(text);
}

void ScreenTour::period(const char* windowName, const QString& from, const QString& to)
{
    type(windowName, "edtDataInicial", from);
    type(windowName, "edtDataFinal", to);
    type(windowName, "edtDataBase", to);
}

void ScreenTour::leave(const char* windowName, const char* widgetName)
{
    if (QWidget* w = child(windowName, widgetName)) {
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &focusOut);
    }
}

void ScreenTour::closeModal()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    else
        problems_ << QStringLiteral("no modal window to close at stop %1").arg(next_);
}

void ScreenTour::closeWindow(const char* objectName)
{
    if (QWidget* w = window(objectName))
        w->close();
}

void ScreenTour::sql(const char* statement)
{
    PGresult* result = PQexec(connection_, statement);
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        problems_ << QStringLiteral("%1: %2").arg(QLatin1String(statement),
                                                  QString::fromUtf8(PQerrorMessage(connection_)));
    PQclear(result);
}
