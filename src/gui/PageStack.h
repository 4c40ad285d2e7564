#pragma once

#include <QStackedWidget>

class QPaintEvent;

// The pages under the tabs, framed by lines one pixel wide. The lines are filled rectangles
// rather than strokes, so that none of them falls between device pixels and vanishes at a
// scale of 1.5 or 2.
class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
