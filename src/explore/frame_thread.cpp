/*
 * Keeps one worker thread for the object's lifetime and passes it one job at a time, through
 * fields guarded by a mutex and a condition variable. start() sets busy, the worker clears it
 * after the job, and wait() watches it and rethrows what the job threw.
 */
#include "explore/frame_thread.h"

#include <chrono>

FrameThread::FrameThread()
{
    thread = std::thread([this] {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [this] { return quitting || (busy && work); });
            if (quitting)
                return;
            std::function<void()> job = std::move(work);
            work = nullptr;
            // Unlocked while the job runs, so that wait() can time out and return meanwhile.
            held.unlock();
            std::exception_ptr thrown;
            try {
                job();
            } catch (...) {
                thrown = std::current_exception();
            }
            held.lock();
            failure = thrown;
            busy = false;
            changed.notify_all();
        }
    });
}

FrameThread::~FrameThread()
{
    {
        std::lock_guard<std::mutex> held(lock);
        // Looked at only between jobs, so a running job is finished before the join returns.
        quitting = true;
    }
    changed.notify_all();
    thread.join();
}

void FrameThread::start(std::function<void()> job)
{
    std::lock_guard<std::mutex> held(lock);
    work = std::move(job);
    busy = true;
    changed.notify_all();
}

bool FrameThread::wait(int milliseconds)
{
    std::unique_lock<std::mutex> held(lock);
    const auto done = [this] { return !busy; };
    if (milliseconds < 0)
        changed.wait(held, done);
    else if (!changed.wait_for(held, std::chrono::milliseconds(milliseconds), done))
        return false;
    if (failure) {
        std::exception_ptr thrown = failure;
        // Cleared first, so that a later wait() does not throw it again.
        failure = nullptr;
        std::rethrow_exception(thrown);
    }
    return true;
}

void FrameThread::run(std::function<void()> job)
{
    start(std::move(job));
    wait(-1);
}
