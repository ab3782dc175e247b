#include "tests/support/timing/HangLimit.h"

#include <cstdio>
#include <cstdlib>

HangLimit::HangLimit(std::string call, std::chrono::milliseconds limit)
    : m_watch([this, call = std::move(call), limit] {
          std::unique_lock lock(m_mutex);
          if (!m_ended.wait_for(lock, limit, [this] { return m_done; })) {
              // The hung call holds the test's thread: no failure can be recorded there, nor can the program unwind.
              std::fprintf(stderr, "FAILED: %s did not end within %lld ms\n", call.c_str(),
                           static_cast<long long>(limit.count()));
              std::fflush(stderr);
              std::_Exit(EXIT_FAILURE);
          }
      })
{
}

HangLimit::~HangLimit()
{
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_ended.notify_one();
    m_watch.join();
}
