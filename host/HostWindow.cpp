/*
 * Builds the host's main window and its Financeiro menu, whose entries call a Plugin that the
 * window refers to but does not own. Closing the window, also through the menu's last entry,
 * passes through closeEvent, which asks the application to quit.
 */
#include "HostWindow.h"

#include "Plugin.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

HostWindow::HostWindow(Plugin& plugin, const QString& connectionText) : plugin_(plugin)
{
    setWindowTitle(QStringLiteral("Talor ERP — host de demonstração"));
    resize(760, 420);
    auto* label =
        new QLabel(QStringLiteral("<h2>Talor ERP</h2><p>Módulo de controladoria: use o menu "
                                  "<b>Financeiro</b> para abrir as janelas do finctb.</p>"));
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    statusBar()->showMessage(connectionText);

    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Financeiro"));
    // The handlers are bound to this window, so they end with it; true asks for a modal window,
    // false for a modeless one.
    menu->addAction(QStringLiteral("FIN051 - Conferência Financeiro X Contábil"), this,
                    [this] { plugin_.openConferencia(true); });
    menu->addAction(QStringLiteral("FIN051 - Conferência Financeiro X Contábil (não modal)"), this,
                    [this] { plugin_.openConferencia(false); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Conciliação Financeiro X Contabil"), this,
                    [this] { plugin_.openDivergencia(true); });
    menu->addAction(QStringLiteral("Conciliação Financeiro X Contabil (não modal)"), this,
                    [this] { plugin_.openDivergencia(false); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Sai&r"), this, &QWidget::close);
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // By default Qt quits once the last visible window closes, and a modeless plug-in window may
    // still be open.
    QCoreApplication::quit();
}
