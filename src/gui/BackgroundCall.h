#pragma once

#include <functional>

class QWidget;

// Runs work on a thread of its own while the window waits for it: the window keeps being
// painted but takes no input, under the wait cursor. What work throws is thrown here. Work
// must bound its own time (the service client has its timeouts) and touch no widget.
void RunInBackground(QWidget& window, const std::function<void()>& work);
