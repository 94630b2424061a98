#pragma once

#include <QToolButton>

namespace finctb::ui {

// A flat toolbar button in bold navy with room for a glyph above its caption. Like the
// platform's speed buttons it never takes the focus, so the field being edited keeps it
// until the button's handler takes it away.
class SpeedButton : public QToolButton
{
    Q_OBJECT

public:
    SpeedButton(const QString& objectName, const QString& caption, const QString& hint,
                QWidget* parent, QSize size = QSize(65, 26));

    // The hint is shown as a tooltip when the button's own setting or its window asks.
    const QString& hint() const { return hint_; }
    void setHint(const QString& hint);
    void setShowHint(bool show);

private:
    QString hint_;
    bool showHint_ = false;
};

} // namespace finctb::ui
