#pragma once

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QVBoxLayout;

namespace finctb::templates {

// The root of the window templates: a fixed-size window with the white toolbar strip.
// Derived windows add their buttons with addToToolBar and their content to clientLayout().
class TF_Global_Form5 : public QWidget
{
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    // Appends a button (or divider) after the last item of ToolBar1.
    void addToToolBar(QWidget* item);
    // The area below the strip, top to bottom.
    QVBoxLayout* clientLayout() const { return clientLayout_; }
    // The window's hint setting: buttons that follow it show their hints as tooltips.
    void setShowHint(bool show);

    QFrame* Panel_ToolBar;
    QFrame* Bevel_Panel;
    QFrame* Panel_TopToolBar;
    QWidget* ToolBar1;
    QFrame* Panel_Separator_1;

    // A divider of the toolbar (a thin etched line in a slot 8 pixels wide).
    static QFrame* makeDivider(const QString& objectName, QWidget* parent);

protected:
    // The text colour of the window's own texts.
    void setFontColor(const QColor& color);
    // Opens centred on its owner, or on the screen.
    void showEvent(QShowEvent* event) override;

private:
    QHBoxLayout* toolBarLayout_;
    QVBoxLayout* clientLayout_;
};

} // namespace finctb::templates
