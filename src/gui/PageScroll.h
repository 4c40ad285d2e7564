#pragma once

#include <QScrollArea>

// Holds one page of the sheet and scrolls it when the window is smaller than the page, so
// that the window fits a small screen (or a large scale) whatever the page holds. It asks for
// the page's whole size, which the window gets where the screen has room, but needs little.
// The control that has the focus is always in view.
class PageScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit PageScroll(QWidget* page, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The page's layout changed (other rights shown): the window learns the new size.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
