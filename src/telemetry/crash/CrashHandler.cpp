#include "telemetry/crash/CrashHandler.h"

#include "foundation/logging/Logger.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <QDir>
#include <QFile>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 5> handledSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int maximumFrames = 128;
// Room for libunwind's walk and the handler's own buffers.
constexpr std::size_t alternateStackSize = 256 * 1024;
constexpr std::size_t moduleListSize = 128 * 1024;

// Everything the handler reads is prepared here before a signal can arrive: it must not allocate.
struct State {
    bool installed = false;
    // The record is written under the first name and renamed to the second.
    std::array<char, 4096> temporaryPath{};
    std::array<char, 4096> recordPath{};
    std::array<char, moduleListSize> modules{};
    std::size_t modulesLength = 0;
    std::array<struct sigaction, handledSignals.size()> previous{};
    alignas(16) std::array<char, alternateStackSize> alternateStack{};
    volatile sig_atomic_t handling = 0;
};

State state;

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
    void writeTo(int fd)
    {
        const char* data = m_buffer.data();
        std::size_t left = m_length;
        while (left > 0) {
            const ssize_t written = ::write(fd, data, left);
            if (written <= 0) {
                if (written < 0 && errno == EINTR) {
                    continue;
                }
                break;
            }
            data += written;
            left -= std::size_t(written);
        }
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

void handleFault(int signal, siginfo_t* info, void* context)
{
    if (state.handling == 0) {
        state.handling = 1;
        const int fd = ::open(state.temporaryPath.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            Line line;
            line.text("lumidock-crash 1\nsignal ").number(unsigned(signal)).text("\n");
            line.text("address ").hex(reinterpret_cast<unsigned long long>(info != nullptr ? info->si_addr : nullptr));
            line.text("\ntime ").number(static_cast<unsigned long long>(now.tv_sec)).text("\n").writeTo(fd);
            writeFrames(fd, context);
            std::size_t written = 0;
            while (written < state.modulesLength) {
                const ssize_t count = ::write(fd, state.modules.data() + written, state.modulesLength - written);
                if (count <= 0) {
                    break;
                }
                written += std::size_t(count);
            }
            line.text("end\n").writeTo(fd);
            ::close(fd);
            // Whole or not at all: the next start never reads a record that is still being written.
            ::rename(state.temporaryPath.data(), state.recordPath.data());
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
    if (listing.length + length <= state.modules.size()) {
        std::memcpy(state.modules.data() + listing.length, text, length);
        listing.length += length;
    }
    return 0;
}

void prepareModuleList()
{
    ModuleListing listing;
    const ssize_t length = ::readlink("/proc/self/exe", listing.executable, sizeof(listing.executable) - 1);
    listing.executable[length > 0 ? length : 0] = '\0';
    ::dl_iterate_phdr(&appendModule, &listing);
    state.modulesLength = listing.length;
}

} // namespace

bool CrashHandler::install(const QString& folder)
{
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        std::size_t(path.size()) >= state.recordPath.size() - 64) {
        public_os_log(LogCategory::Telemetry, LogLevel::Error,
                      QStringLiteral("crash records cannot be kept in %1").arg(folder));
        return false;
    }
    // Signals are held while the state changes, so that no handler sees it half made.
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
    prepareModuleList();
    if (!state.installed) {
        stack_t stack{};
        stack.ss_sp = state.alternateStack.data();
        stack.ss_size = state.alternateStack.size();
        ::sigaltstack(&stack, nullptr);
        struct sigaction action {};
        action.sa_sigaction = &handleFault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (std::size_t index = 0; index < handledSignals.size(); ++index) {
            ::sigaction(handledSignals[index], &action, &state.previous[index]);
        }
        state.installed = true;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return true;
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
