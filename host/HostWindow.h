#pragma once

#include <QMainWindow>

class Plugin;

// The host's main window: a menu that asks the plug-in for its two windows.
class HostWindow : public QMainWindow
{
    Q_OBJECT

public:
    HostWindow(Plugin& plugin, const QString& connectionText);

private:
    Plugin& plugin_;
};
