#pragma once

#include <QMainWindow>

class Plugin;

// The host's main window: a menu that asks the plug-in for its two windows.
class HostWindow : public QMainWindow
{
    Q_OBJECT

public:
    HostWindow(Plugin& plugin, const QString& connectionText);

protected:
    // Closing the host's main window ends the host, plug-in windows and all, as in the ERP.
    void closeEvent(QCloseEvent* event) override;

private:
    Plugin& plugin_;
};
