/*
 * Checks a window's layout and returns each problem as a readable line. layoutProblems first
 * collects the outermost visible controls, then tests each for a cut caption and for leaving the
 * window, and finally compares every pair for overlap. An empty list means none of these checks
 * found anything. The rectangles are kept in the same order as the controls, so one index serves
 * both lists.
 */
#include "support/ScreenLayout.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace finctb::test {

namespace {

bool isControl(const QWidget* w)
{
    // Base classes are tested so that derived widgets count too: check boxes as buttons, tables
    // and graphics views as scroll areas.
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}

// A control's own parts (a box's edit, a table's header, a chart's scene) are its business.
bool insideControl(const QWidget* w, const QWidget& window)
{
    // The walk stops at the window itself. Since a scroll area is a control, widgets placed inside
    // one are skipped as its parts.
    for (const QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
        if (isControl(p))
            return true;
    return false;
}

QString nameOf(const QWidget* w)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    const QString name = w->objectName().isEmpty()
                             ? QString::fromLatin1(w->metaObject()->className())
                             : w->objectName();
    // The caption is shortened to 40 characters to keep the problem lines readable.
    return text.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, text.left(40));
}

// Whether the caption shows whole in the room it has.
bool captionFits(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        // A label showing a picture, or no text at all, has no caption to cut.
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return true;
        // Wrapped text can always take more lines, so its height at the present width decides, not
        // its width.
        if (label->wordWrap())
            return label->heightForWidth(label->width()) <= label->height() + 1;
        // One pixel of slack here, and two for buttons below, keeps tiny differences in size hints
        // from being reported.
        return label->sizeHint().width() <= label->width() + 1;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text().isEmpty() || button->sizeHint().width() <= button->width() + 2;
    return true;
}

} // namespace

QStringList layoutProblems(const QWidget& window)
{
    QList<const QWidget*> controls;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control would show if the window were shown, so a window
        // still hidden can be checked. Child widgets that are windows of their own are left out
        // because they have their own position on screen.
        if (!w->isVisibleTo(&window) || !isControl(w) || insideControl(w, window) || w->isWindow())
            continue;
        controls << w;
    }
    QStringList problems;
    const QRect inside = window.rect();
    QList<QRect> rects;
    for (const QWidget* w : std::as_const(controls)) {
        // Positions are mapped to window coordinates, since controls with different parents could
        // not be compared otherwise.
        const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
        rects << r;
        if (!captionFits(w))
            problems << QStringLiteral("%1 is cut (%2 of %3 pixels)")
                            .arg(nameOf(w))
                            .arg(w->width())
                            .arg(w->sizeHint().width());
        if (!inside.contains(r))
            problems << QStringLiteral("%1 reaches out of the window").arg(nameOf(w));
    }
    // Starting j after i reports each pair once. Rectangles that merely touch don't intersect, and
    // a control lying on its own ancestor is no overlap.
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            if (rects[i].intersects(rects[j]) && !controls[i]->isAncestorOf(controls[j]) &&
                !controls[j]->isAncestorOf(controls[i]))
                problems << QStringLiteral("%1 overlaps %2")
                                .arg(nameOf(controls[i]), nameOf(controls[j]));
    return problems;
}

} // namespace finctb::test
