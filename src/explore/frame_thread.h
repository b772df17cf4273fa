// The thread explore mode draws its frames on (each frame's OpenMP team
// is this thread's), so that the window's own thread stays free to read
// input, answer signals and show how far a long frame has come.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class FrameThread {
public:
    FrameThread();
    ~FrameThread();
    FrameThread(const FrameThread &) = delete;
    FrameThread &operator=(const FrameThread &) = delete;

    // Hands `work` to the thread; call wait() until it is done before
    // handing it more.
    void start(std::function<void()> work);

    // Waits up to `milliseconds` (for ever if below 0) for the work to end.
    // True once it has; what it threw is thrown here.
    bool wait(int milliseconds);

    // start() and wait(-1) in one.
    void run(std::function<void()> work);

private:
    std::mutex lock;
    std::condition_variable changed;
    std::function<void()> work;
    bool busy = false, quitting = false;
    std::exception_ptr failure;
    std::thread thread;
};
