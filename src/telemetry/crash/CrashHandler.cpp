#include "telemetry/crash/CrashHandler.h"

#include "foundation/logging/Logger.h"
#include "platform/ThreadSignalStack.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <QDir>
#include <QFile>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <optional>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 5> handledSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int maximumFrames = 128;
constexpr std::size_t moduleListSize = 128 * 1024;
constexpr std::size_t shortTextSize = 256;
// A thread that faults while another writes the record looks this often whether the record is whole.
constexpr std::chrono::milliseconds waitStep{100};
constexpr int waitSteps = int(CrashHandler::otherWriterWait / waitStep);

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler's flags must be safe in a signal handler");

// A text that the handler reads while other threads may change it. A change fills the copy not in use and then
// switches to it, so the handler never reads a copy half written; changes come seconds apart, far longer than the
// handler needs to read one.
template <std::size_t Size> class PreparedText {
public:
    void set(const char* data, std::size_t length)
    {
        const int next = 1 - m_active.load(std::memory_order_relaxed);
        length = std::min(length, Size);
        std::memcpy(m_buffers[next].data(), data, length);
        m_lengths[next] = length;
        m_active.store(next, std::memory_order_release);
    }
    // The copy not in use, to be filled and then published().
    char* spare() { return m_buffers[1 - m_active.load(std::memory_order_relaxed)].data(); }
    void publish(std::size_t length)
    {
        const int next = 1 - m_active.load(std::memory_order_relaxed);
        m_lengths[next] = std::min(length, Size);
        m_active.store(next, std::memory_order_release);
    }
    const char* data() const { return m_buffers[m_active.load(std::memory_order_acquire)].data(); }
    std::size_t length() const { return m_lengths[m_active.load(std::memory_order_acquire)]; }

private:
    std::array<std::array<char, Size>, 2> m_buffers{};
    std::array<std::size_t, 2> m_lengths{};
    std::atomic<int> m_active{0};
};

// Everything the handler reads is prepared here before a signal can arrive: it must not allocate.
struct State {
    bool installed = false;
    // The record is written under the first name and renamed to the second.
    std::array<char, 4096> temporaryPath{};
    std::array<char, 4096> recordPath{};
    PreparedText<moduleListSize> modules;
    PreparedText<shortTextSize> release;
    PreparedText<shortTextSize> user;
    // One listing at a time; the loader's count of loads and unloads at the last one.
    std::mutex listing;
    std::optional<unsigned long long> listedLoaderChanges;
    std::array<struct sigaction, handledSignals.size()> previous{};
    // The thread that writes the record (0 before a fault), and whether the record is whole.
    std::atomic<pid_t> writer{0};
    std::atomic<bool> written{false};
};

State state;

void writeAll(int fd, const char* data, std::size_t length)
{
    std::size_t written = 0;
    while (written < length) {
        const ssize_t count = ::write(fd, data + written, length - written);
        if (count <= 0) {
            if (count < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        written += std::size_t(count);
    }
}

// A small writer over a fixed buffer: no allocation, no locale, nothing that a signal handler may not call.
class Line {
public:
    Line& text(const char* value)
    {
        while (*value != '\0' && m_length < m_buffer.size()) {
            m_buffer[m_length++] = *value++;
        }
        return *this;
    }
    Line& number(unsigned long long value, unsigned base = 10)
    {
        std::array<char, 24> digits{};
        std::size_t count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0 && count < digits.size());
        while (count > 0 && m_length < m_buffer.size()) {
            m_buffer[m_length++] = digits[--count];
        }
        return *this;
    }
    Line& hex(unsigned long long value) { return text("0x").number(value, 16); }
    Line& bytes(const char* value, std::size_t length)
    {
        for (std::size_t index = 0; index < length && m_length < m_buffer.size(); ++index) {
            m_buffer[m_length++] = value[index];
        }
        return *this;
    }
    void writeTo(int fd)
    {
        writeAll(fd, m_buffer.data(), m_length);
        m_length = 0;
    }
    const char* terminated()
    {
        m_buffer[std::min(m_length, m_buffer.size() - 1)] = '\0';
        return m_buffer.data();
    }

private:
    std::array<char, 4096> m_buffer{};
    std::size_t m_length = 0;
};

void writeFrames(int fd, void* signalContext)
{
    unw_cursor_t cursor;
    // The signal's context starts the walk at the faulting instruction, not inside this handler.
    if (unw_init_local2(&cursor, static_cast<unw_context_t*>(signalContext), UNW_INIT_SIGNAL_FRAME) != 0) {
        return;
    }
    Line line;
    for (int count = 0; count < maximumFrames; ++count) {
        unw_word_t ip = 0;
        if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0) {
            break;
        }
        line.text("frame ").hex(ip).text("\n").writeTo(fd);
        if (unw_step(&cursor) <= 0) {
            break;
        }
    }
}

void writeRecord(int signal, const siginfo_t* info, void* context)
{
    const int fd = ::open(state.temporaryPath.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    Line line;
    line.text("lumidock-crash 1\nsignal ").number(unsigned(signal)).text("\n");
    line.text("address ").hex(reinterpret_cast<unsigned long long>(info != nullptr ? info->si_addr : nullptr));
    line.text("\ntime ").number(static_cast<unsigned long long>(now.tv_sec)).text("\n");
    if (state.release.length() > 0) {
        line.text("release ").bytes(state.release.data(), state.release.length()).text("\n");
    }
    if (state.user.length() > 0) {
        line.text("user ").bytes(state.user.data(), state.user.length()).text("\n");
    }
    line.writeTo(fd);
    writeFrames(fd, context);
    writeAll(fd, state.modules.data(), state.modules.length());
    line.text("end\n").writeTo(fd);
    ::close(fd);
    // Whole or not at all: the next start never reads a record that is still being written.
    ::rename(state.temporaryPath.data(), state.recordPath.data());
}

void handleFault(int signal, siginfo_t* info, void* context)
{
    const auto self = static_cast<pid_t>(::syscall(SYS_gettid));
    pid_t first = 0;
    if (state.writer.compare_exchange_strong(first, self)) {
        writeRecord(signal, info, context);
        state.written = true;
    } else if (first != self) {
        // Another thread faulted first: the record is its, and ending the process now could cut it short. Should that
        // thread never finish it, this one ends the process after a while. A second signal of the writing thread
        // itself (a sanitizer's abort after taking the first, or a fault while writing) waits for nothing.
        for (int step = 0; step < waitSteps && !state.written; ++step) {
            timespec wait{0, std::chrono::nanoseconds(waitStep).count()};
            ::nanosleep(&wait, nullptr);
        }
    }
    // The process ends as it would have without us: the earlier action (default or a sanitizer's) takes the signal.
    for (std::size_t index = 0; index < handledSignals.size(); ++index) {
        if (handledSignals[index] == signal) {
            ::sigaction(signal, &state.previous[index], nullptr);
        }
    }
    ::raise(signal);
}

// The build id of a module, from its GNU build-id note, in lower-case hexadecimal.
void appendBuildId(const dl_phdr_info* info, Line& line)
{
    for (int index = 0; index < info->dlpi_phnum; ++index) {
        const ElfW(Phdr)& header = info->dlpi_phdr[index];
        if (header.p_type != PT_NOTE) {
            continue;
        }
        const auto* note = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
        std::size_t offset = 0;
        while (offset + sizeof(ElfW(Nhdr)) <= header.p_memsz) {
            const auto* nhdr = reinterpret_cast<const ElfW(Nhdr)*>(note + offset);
            const std::size_t nameSize = (nhdr->n_namesz + 3) & ~std::size_t(3);
            const std::size_t descSize = (nhdr->n_descsz + 3) & ~std::size_t(3);
            const auto* desc = reinterpret_cast<const unsigned char*>(note + offset + sizeof(ElfW(Nhdr)) + nameSize);
            if (nhdr->n_type == NT_GNU_BUILD_ID && nhdr->n_namesz == 4 &&
                std::memcmp(note + offset + sizeof(ElfW(Nhdr)), "GNU", 4) == 0) {
                for (std::size_t byte = 0; byte < nhdr->n_descsz; ++byte) {
                    line.text(desc[byte] < 16 ? "0" : "").number(desc[byte], 16);
                }
                return;
            }
            offset += sizeof(ElfW(Nhdr)) + nameSize + descSize;
        }
    }
    line.text("-");
}

struct ModuleListing {
    char* target = nullptr;
    std::size_t length = 0;
    char executable[4096]{};
};

int appendModule(dl_phdr_info* info, std::size_t, void* data)
{
    auto& listing = *static_cast<ModuleListing*>(data);
    ElfW(Addr) start = ~ElfW(Addr)(0);
    ElfW(Addr) end = 0;
    for (int index = 0; index < info->dlpi_phnum; ++index) {
        const ElfW(Phdr)& header = info->dlpi_phdr[index];
        if (header.p_type == PT_LOAD) {
            start = std::min(start, info->dlpi_addr + header.p_vaddr);
            end = std::max(end, info->dlpi_addr + header.p_vaddr + header.p_memsz);
        }
    }
    const char* name = info->dlpi_name != nullptr && info->dlpi_name[0] != '\0' ? info->dlpi_name : nullptr;
    if (end <= start || (name == nullptr && listing.length > 0)) {
        // Without a name only the first entry, the program itself, is worth listing (the others are the vDSO).
        return 0;
    }
    Line line;
    line.text("module ").hex(start).text(" ").hex(end - start).text(" ");
    appendBuildId(info, line);
    line.text(" ").text(name != nullptr ? name : listing.executable).text("\n");
    const char* text = line.terminated();
    const std::size_t length = std::strlen(text);
    if (listing.length + length <= moduleListSize) {
        std::memcpy(listing.target + listing.length, text, length);
        listing.length += length;
    }
    return 0;
}

// The loader's count of loads and unloads so far; nothing from a loader too old to keep one.
int readLoaderChanges(dl_phdr_info* info, std::size_t size, void* data)
{
    if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof(info->dlpi_subs)) {
        *static_cast<std::optional<unsigned long long>*>(data) = info->dlpi_adds + info->dlpi_subs;
    }
    return 1;
}

// Lists the modules into the copy the handler does not read, then hands it over; with `always` also when no library
// was loaded or unloaded since the last listing.
void listModules(bool always)
{
    const std::lock_guard lock(state.listing);
    std::optional<unsigned long long> changes;
    ::dl_iterate_phdr(&readLoaderChanges, &changes);
    if (!always && changes && changes == state.listedLoaderChanges) {
        return;
    }
    ModuleListing listing;
    listing.target = state.modules.spare();
    const ssize_t length = ::readlink("/proc/self/exe", listing.executable, sizeof(listing.executable) - 1);
    listing.executable[length > 0 ? length : 0] = '\0';
    ::dl_iterate_phdr(&appendModule, &listing);
    state.modules.publish(listing.length);
    state.listedLoaderChanges = changes;
}

// A line of the record holds the text as it is, so a line feed or another control character must not be in it.
void setPreparedText(PreparedText<shortTextSize>& prepared, const std::optional<QString>& value)
{
    QByteArray text = value ? value->toUtf8().left(int(shortTextSize)) : QByteArray();
    for (char& character : text) {
        if (static_cast<unsigned char>(character) < 0x20 || character == 0x7f) {
            character = '?';
        }
    }
    prepared.set(text.constData(), std::size_t(text.size()));
}

} // namespace

bool CrashHandler::install(const QString& folder, const QString& release)
{
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        std::size_t(path.size()) >= state.recordPath.size() - 64) {
        public_os_log(LogCategory::Telemetry, LogLevel::Error,
                      QStringLiteral("crash records cannot be kept in %1").arg(folder));
        return false;
    }
    ThreadSignalStack::prepareThisThread();
    // Signals are held while the paths change, so that no handler on this thread sees them half made.
    sigset_t blocked;
    sigset_t before;
    sigemptyset(&blocked);
    for (const int signal : handledSignals) {
        sigaddset(&blocked, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
    const QByteArray record = path + "/crash-" + QByteArray::number(::getpid());
    std::memcpy(state.temporaryPath.data(), (record + ".tmp").constData(), std::size_t(record.size()) + 5);
    std::memcpy(state.recordPath.data(), (record + ".crash").constData(), std::size_t(record.size()) + 7);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    setPreparedText(state.release, release);
    listModules(true);
    if (!state.installed) {
        struct sigaction action {};
        action.sa_sigaction = &handleFault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (std::size_t index = 0; index < handledSignals.size(); ++index) {
            ::sigaction(handledSignals[index], &action, &state.previous[index]);
        }
        state.installed = true;
    }
    return true;
}

void CrashHandler::setUser(const std::optional<QString>& id)
{
    setPreparedText(state.user, id);
}

void CrashHandler::refreshModules()
{
    listModules(false);
}

void CrashHandler::uninstall()
{
    if (!state.installed) {
        return;
    }
    for (std::size_t index = 0; index < handledSignals.size(); ++index) {
        ::sigaction(handledSignals[index], &state.previous[index], nullptr);
    }
    state.installed = false;
}

bool CrashHandler::isInstalled()
{
    return state.installed;
}
