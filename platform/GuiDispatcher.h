#pragma once
// The hand-over of work to the GUI thread, for code that needs no window:
// a worker posts a task by value, and the thread that runs the windows runs
// it later. The program's implementation posts to a window
// (ui/WindowDispatcher.h); tests run the tasks themselves.
//
// Threads: Post may be called from any thread; the tasks run on the GUI
// thread, in the order they were posted.

#include <functional>

class IGuiDispatcher {
public:
    virtual ~IGuiDispatcher() = default;
    virtual void Post(std::function<void()> task) = 0;
};
