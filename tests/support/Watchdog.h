#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

/** Ends the test program with a message when its scope is not left within the time limit: for
    tests whose failure is to block for ever (an open that waits for a FIFO's writer), which a
    test cannot otherwise report. The limit is generous, so that it says nothing about speed. */
class ScopedWatchdog
{
public:
    explicit ScopedWatchdog (std::string whatToName, std::chrono::seconds limit = std::chrono::seconds (20))
        : what (std::move (whatToName)),
          thread ([this, limit]
          {
              std::unique_lock lock (mutex);

              if (! finished.wait_for (lock, limit, [this] { return done; }))
              {
                  std::fprintf (stderr, "\nStill blocked after %lld s: %s\n", (long long) limit.count(), what.c_str());
                  std::fflush (stderr);
                  std::abort();
              }
          })
    {
    }

    ~ScopedWatchdog()
    {
        {
            const std::lock_guard lock (mutex);
            done = true;
        }

        finished.notify_one();
        thread.join();
    }

private:
    const std::string what;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;

    ScopedWatchdog (const ScopedWatchdog&) = delete;
    ScopedWatchdog& operator= (const ScopedWatchdog&) = delete;
};
