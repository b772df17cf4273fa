#include "run/busy.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

// Never destroyed: a run that ends through exit() with the threads still
// spinning must not end in std::terminate.
static std::vector<std::thread> &busyThreads = *new std::vector<std::thread>;
static std::atomic<bool> stopBusy{false};

static void spin()
{
    while (!stopBusy.load(std::memory_order_relaxed)) {
    }
}

bool startBusyThreads(int count, std::string *error)
{
    stopBusy = false;
    try {
        while (static_cast<int>(busyThreads.size()) < count)
            busyThreads.emplace_back(spin);
    } catch (const std::system_error &e) {
        *error = e.what();
        stopBusyThreads();
        return false;
    }
    return true;
}

void stopBusyThreads()
{
    stopBusy = true;
    for (std::thread &t : busyThreads)
        t.join();
    busyThreads.clear();
}
