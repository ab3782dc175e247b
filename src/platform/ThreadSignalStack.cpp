#include "platform/ThreadSignalStack.h"

#include <QThread>

#include <csignal>
#include <sys/mman.h>

namespace {

// Unmaps the stack when its thread ends; the kernel forgets a thread's alternate stack with the thread.
class MappedStack final {
public:
    MappedStack() = default;
    MappedStack(const MappedStack&) = delete;
    MappedStack& operator=(const MappedStack&) = delete;

    ~MappedStack()
    {
        if (m_memory == nullptr) {
            return;
        }
        // A signal must not find the stack gone under it: it is switched off before it is unmapped.
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(m_memory, ThreadSignalStack::size);
    }

    bool install()
    {
        if (m_memory != nullptr) {
            return true;
        }
        void* memory = ::mmap(nullptr, ThreadSignalStack::size, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED) {
            return false;
        }
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = ThreadSignalStack::size;
        if (::sigaltstack(&stack, nullptr) != 0) {
            ::munmap(memory, ThreadSignalStack::size);
            return false;
        }
        m_memory = memory;
        return true;
    }

private:
    void* m_memory = nullptr;
};

thread_local MappedStack threadStack;

} // namespace

bool ThreadSignalStack::prepareThisThread()
{
    // A stack installed by someone else (a sanitizer's runtime) is as good as ours.
    return isPrepared() || threadStack.install();
}

bool ThreadSignalStack::isPrepared()
{
    stack_t current{};
    return ::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0;
}

void ThreadSignalStack::prepareWhenStarted(QThread& thread)
{
    // Emitted from the new thread before its event loop runs: a direct connection runs the slot there.
    QObject::connect(
        &thread, &QThread::started, &thread, [] { prepareThisThread(); }, Qt::DirectConnection);
}
