/*
 * Launches the program in a temporary home, waits for its end and reads back what it left behind.
 * start() first builds the environment, then writes the settings file, then launches, because the
 * child reads both as it comes up. The waits run a local event loop that ends on the process's
 * finished signal or on a timer, whichever comes first. Text is read from files in the home, and
 * resource figures from /proc under the current process id. A step that fails or times out leaves
 * its reason in m_error, which later successes do not clear.
 */
#include "tests/e2e/LumidockProcess.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <utility>

namespace {

// In milliseconds. It also bounds the wait for a killed process to be gone.
constexpr int startTimeout = 10000;

// A file that cannot be opened reads as empty text, so callers cannot tell a missing log from an
// empty one. The /proc readers rely on this: empty text holds no fields and they return nothing.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

LumidockProcess::LumidockProcess(QString program) : m_program(std::move(program)) {}

// The process has to be gone before m_home removes its folder, or it could still write there. The
// kill gives the program no chance to shut down in order; call terminate() for that.
LumidockProcess::~LumidockProcess()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(startTimeout);
    }
}

QString LumidockProcess::programPath()
{
    return QStringLiteral(LUMIDOCK_PROGRAM);
}

bool LumidockProcess::start(const QVariantMap& preferences)
{
    if (!m_home.isValid()) {
        m_error = QStringLiteral("no temporary folder: %1").arg(m_home.errorString());
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    // "CONFIG", for example, creates the folder "config" and sets XDG_CONFIG_HOME to it. On a
    // second start the folders exist already and keep their contents.
    for (const char* folder : {"CONFIG", "DATA", "STATE", "CACHE"}) {
        const QString name = QString::fromLatin1(folder).toLower();
        QDir(m_home.path()).mkpath(name);
        environment.insert(QStringLiteral("XDG_%1_HOME").arg(QLatin1String(folder)), m_home.filePath(name));
    }
    // The runtime folder holds the single-instance lock: a copy of the program the user runs is not this one.
    const QString runtime = m_home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // The XDG rules want the runtime folder open to its owner alone, and Qt checks for that.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // No session bus: the lock file in the runtime folder keeps it one copy, and a copy of the program the user runs
    // on the real session bus is not asked to reopen.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + m_home.filePath(QStringLiteral("no-session-bus")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Applied last, so a value from setEnvironmentValue() wins over the inherited environment and
    // over everything set above, the home folders included.
    for (auto variable = m_environment.cbegin(); variable != m_environment.cend(); ++variable) {
        if (variable.value()) {
            environment.insert(variable.key(), *variable.value());
        } else {
            environment.remove(variable.key());
        }
    }
    m_process.setProcessEnvironment(environment);
    // A file rather than a pipe: a program that logs to standard error never waits for a reader.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The file is truncated at each start, so output() covers the latest run only.
    m_process.setStandardOutputFile(m_home.filePath(QStringLiteral("output.txt")));

    // The program's own settings file, where its user defaults live.
    QSettings settings(m_home.filePath(QStringLiteral("config/Lumidock/Lumidock.conf")), QSettings::IniFormat);
    // Keys written for an earlier start stay in the file unless they are given again with a new
    // value.
    for (auto preference = preferences.cbegin(); preference != preferences.cend(); ++preference) {
        settings.setValue(preference.key(), preference.value());
    }
    // Without this the values might reach the disk only when settings is destroyed, after the
    // program has started reading.
    settings.sync();

    // The modifier runs in the child between fork and exec, so the limit binds the program and
    // leaves the caller's own untouched.
    if (const std::optional<int> limit = m_openFileLimit) {
        m_process.setChildProcessModifier([limit] {
            const rlimit both{static_cast<rlim_t>(*limit), static_cast<rlim_t>(*limit)};
            ::setrlimit(RLIMIT_NOFILE, &both);
        });
    }
    m_process.start(m_program, {});
    // True once the program is executing, which does not mean that it has finished setting itself
    // up.
    if (!m_process.waitForStarted(startTimeout)) {
        m_error = QStringLiteral("%1 did not start: %2").arg(m_program, m_process.errorString());
        return false;
    }
    return true;
}

// An entry without a value is kept in the map as an order to remove the variable; a name absent
// from the map leaves the inherited one alone.
void LumidockProcess::setEnvironmentValue(const QString& name, const std::optional<QString>& value)
{
    m_environment.insert(name, value);
}

qint64 LumidockProcess::processId() const
{
    return m_process.processId();
}

bool LumidockProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

std::optional<int> LumidockProcess::exitCode() const
{
    if (isRunning() || m_process.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return m_process.exitCode();
}

// A code comes back only if the program handles SIGTERM and exits by itself; dying of the signal
// counts as a crash.
std::optional<int> LumidockProcess::terminate(std::chrono::milliseconds timeout)
{
    if (!isRunning()) {
        return std::nullopt;
    }
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    const std::optional<int> code = waitForEnd(timeout);
    // waitForEnd() returns none for a crash as well as for a timeout; only the timeout leaves a
    // process to kill, and its message replaces the general one.
    if (isRunning()) {
        m_error = QStringLiteral("the program did not end within %1 ms of SIGTERM").arg(timeout.count());
        m_process.kill();
        m_process.waitForFinished(startTimeout);
    }
    return code;
}

std::optional<int> LumidockProcess::waitForEnd(std::chrono::milliseconds timeout)
{
    // With the caller's event loop running: the simulated lights and announcements of a test answer from it, and a
    // program that still talks to them while it ends must not wait on peers frozen by its own test.
    QEventLoop loop;
    QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    // If the program has already ended, finished will not come again and the loop would sit out
    // the whole timeout.
    if (isRunning()) {
        loop.exec();
    }
    if (isRunning()) {
        m_error = QStringLiteral("the program did not end within %1 ms").arg(timeout.count());
        return std::nullopt;
    }
    if (m_process.exitStatus() != QProcess::NormalExit) {
        m_error = QStringLiteral("the program crashed");
        return std::nullopt;
    }
    return m_process.exitCode();
}

std::optional<int> LumidockProcess::runAnotherCopy(std::chrono::milliseconds timeout)
{
    QProcess copy;
    // This is the environment that start() put together, so start() must come first. Sharing its
    // runtime folder is what makes the copy meet the first one's lock.
    copy.setProcessEnvironment(m_process.processEnvironment());
    copy.setProcessChannelMode(QProcess::MergedChannels);
    // A file of its own, since opening output.txt again would truncate what the first copy wrote.
    copy.setStandardOutputFile(m_home.filePath(QStringLiteral("another-copy.txt")));
    copy.start(m_program, {});
    QEventLoop loop;
    QObject::connect(&copy, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    if (copy.waitForStarted(startTimeout) && copy.state() != QProcess::NotRunning) {
        loop.exec();
    }
    if (copy.state() != QProcess::NotRunning) {
        m_error = QStringLiteral("the second copy did not end within %1 ms").arg(timeout.count());
        copy.kill();
        copy.waitForFinished(startTimeout);
        return std::nullopt;
    }
    if (copy.exitStatus() != QProcess::NormalExit) {
        m_error = QStringLiteral("the second copy crashed: %1")
                      .arg(readText(m_home.filePath(QStringLiteral("another-copy.txt"))));
        return std::nullopt;
    }
    return copy.exitCode();
}

QString LumidockProcess::logFilePath() const
{
    return m_home.filePath(QStringLiteral("state/Lumidock/Lumidock0.log"));
}

QString LumidockProcess::logText() const
{
    return readText(logFilePath());
}

QString LumidockProcess::output() const
{
    return readText(m_home.filePath(QStringLiteral("output.txt")));
}

std::optional<double> LumidockProcess::cpuSeconds() const
{
    const QByteArray text = readText(QStringLiteral("/proc/%1/stat").arg(processId())).toUtf8();
    // The fields after the command name (which may hold blanks) start with the state; utime and stime are the
    // 12th and 13th of them.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Counting from the state as field 0, utime and stime are fields 11 and 12. With 250 and 50
    // ticks at 100 ticks a second the result is 3.0 seconds.
    if (fields.size() < 13) {
        return std::nullopt;
    }
    const double ticks = static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong());
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The kernel gives VmRSS in kB units of 1024 bytes: "2048 kB" becomes 2097152.
std::optional<qint64> LumidockProcess::residentBytes() const
{
    const std::optional<qint64> kilobytes = statusField("VmRSS");
    return kilobytes ? std::optional(*kilobytes * 1024) : std::nullopt;
}

std::optional<int> LumidockProcess::threadCount() const
{
    const std::optional<qint64> threads = statusField("Threads");
    return threads ? std::optional(static_cast<int>(*threads)) : std::nullopt;
}

std::optional<qint64> LumidockProcess::statusField(const QByteArray& name) const
{
    const QByteArray text = readText(QStringLiteral("/proc/%1/status").arg(processId())).toUtf8();
    for (const QByteArray& line : text.split('\n')) {
        // The colon makes the whole name match, not just a beginning of a longer one. From "VmRSS:
        // 2048 kB" the blanks are trimmed and the first word, 2048, is converted; a word that is
        // no number gives nothing.
        if (line.startsWith(name + ':')) {
            bool ok = false;
            const qint64 value = line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? std::optional(value) : std::nullopt;
        }
    }
    return std::nullopt;
}
