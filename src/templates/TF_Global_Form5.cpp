/*
 * Lays out the frame that derived windows fill: a white toolbar strip on top and a client area
 * that takes the remaining height. The constructor builds both, and derived constructors then add
 * buttons through addToToolBar and content through the client layout. Hints are switched from one
 * place for the buttons marked to follow the window, and the window is centred as it is shown.
 */
#include "templates/TF_Global_Form5.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Placement.h"
#include "platform/ui/SpeedButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace finctb::templates {

namespace {

QFrame* whitePanel(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    // Without this a plain child frame would let the parent's background through and the white set
    // below would not be painted.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    panel->setPalette(p);
    return panel;
}

} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(ui::formFont());
    setFontColor(Qt::white);
    setFixedSize(398, 210);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel_ToolBar = whitePanel(QStringLiteral("Panel_ToolBar"), this);
    // The 37 pixels split into 5 for the top panel, 3 for the bevel and 29 for ToolBar1, which
    // leaves room for its 26-pixel items.
    Panel_ToolBar->setFixedHeight(37);
    auto* strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);

    Panel_TopToolBar = whitePanel(QStringLiteral("Panel_TopToolBar"), Panel_ToolBar);
    Panel_TopToolBar->setFixedHeight(5);
    ToolBar1 = whitePanel(QStringLiteral("ToolBar1"), Panel_ToolBar);
    toolBarLayout_ = new QHBoxLayout(ToolBar1);
    toolBarLayout_->setContentsMargins(0, 0, 0, 0);
    toolBarLayout_->setSpacing(0);
    Panel_Separator_1 = whitePanel(QStringLiteral("Panel_Separator_1"), ToolBar1);
    Panel_Separator_1->setFixedSize(1, 26);
    toolBarLayout_->addWidget(Panel_Separator_1, 0, Qt::AlignTop);
    // This stretch stays the last item of the layout and pushes the buttons to the left.
    // addToToolBar counts on it being there.
    toolBarLayout_->addStretch(1);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(3);

    strip->addWidget(Panel_TopToolBar);
    strip->addWidget(ToolBar1, 1);
    strip->addWidget(Bevel_Panel);
    root->addWidget(Panel_ToolBar);

    clientLayout_ = new QVBoxLayout;
    clientLayout_->setContentsMargins(0, 0, 0, 0);
    clientLayout_->setSpacing(0);
    root->addLayout(clientLayout_, 1);
    // An empty client area still keeps the toolbar at the top.
    root->addStretch(0);
}

void TF_Global_Form5::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window. Centring then would move a window the user has placed.
    if (!event->spontaneous())
        ui::centreOnFirstShow(this);
    QWidget::showEvent(event);
}

void TF_Global_Form5::addToToolBar(QWidget* item)
{
    item->setParent(ToolBar1);
    // Inserts just before the closing stretch. At first the layout holds the separator and the
    // stretch, so count() is 2 and the item goes to index 1; the next one goes to index 2.
    toolBarLayout_->insertWidget(toolBarLayout_->count() - 1, item, 0, Qt::AlignTop);
}

void TF_Global_Form5::setShowHint(bool show)
{
    for (auto* button : ToolBar1->findChildren<ui::SpeedButton*>())
        if (button->property("parentShowHint").toBool())
            button->setShowHint(show);
}

QFrame* TF_Global_Form5::makeDivider(const QString& objectName, QWidget* parent)
{
    auto* divider = new QFrame(parent);
    divider->setObjectName(objectName);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedSize(8, 26);
    return divider;
}

void TF_Global_Form5::setFontColor(const QColor& color)
{
    // Starts from the current palette so that the other colour roles survive.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

} // namespace finctb::templates
