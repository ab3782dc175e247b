#include "tests/support/desktop/DesktopSession.h"

#include "tests/support/dbus/EventLoopCall.h"

#include "tests/support/timing/EventLoopWait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

#include <chrono>

#include <sys/file.h>

using namespace std::chrono_literals;

namespace {

// Each part serves within this on a loaded two-core machine, or it does not start at all. (The registry once took
// longer than fifteen seconds beside a full run of the tests, and once longer than thirty with two builds beside.)
constexpr auto startLimit = 60s;
constexpr auto registryLimit = 20s;
constexpr int registryAttempts = 3;
// The test desktops' display numbers: above those a person's sessions take.
constexpr int firstDisplay = 20;
constexpr int displayCount = 80;
constexpr int displayAttempts = 3;
constexpr auto toolLimit = 10s;
// How long the window manager is given to answer one request before it is asked again.
constexpr auto answerLimit = 1s;
constexpr auto stopLimit = 5s;

const QString xvfbProgram = QStringLiteral("Xvfb");
const QString busLauncherProgram = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString registryProgram = QStringLiteral("/usr/libexec/at-spi2-registryd");
const QString windowManagerProgram = QStringLiteral("openbox");

int milliseconds(std::chrono::milliseconds duration)
{
    return static_cast<int>(duration.count());
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(milliseconds(stopLimit))) {
        process.kill();
        process.waitForFinished(milliseconds(stopLimit));
    }
}

bool isProgramAvailable(const QString& program)
{
    return QFile::exists(program) || !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

DesktopSession::DesktopSession(QSize screen) : m_screen(screen) {}

DesktopSession::~DesktopSession()
{
    for (auto program = m_programs.rbegin(); program != m_programs.rend(); ++program) {
        stop(**program);
    }
    m_sessionBus.reset();
    if (m_server) {
        stop(*m_server);
    }
}

bool DesktopSession::fail(const QString& error, bool unavailable)
{
    m_error = error;
    m_unavailable = unavailable;
    return false;
}

bool DesktopSession::start()
{
    if (!m_folder.isValid()) {
        return fail(QStringLiteral("no temporary folder: %1").arg(m_folder.errorString()));
    }
    for (const QString& program : {xvfbProgram, busLauncherProgram, registryProgram, windowManagerProgram}) {
        if (!isProgramAvailable(program)) {
            return fail(QStringLiteral("%1 is missing: run scripts/install-deps.sh").arg(program),
                        program != windowManagerProgram);
        }
    }
    // The accessibility bus keeps its socket in the runtime folder, which only its user may enter.
    QDir(m_folder.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(m_folder.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_running = startDisplay() && startAccessibilityBus() && startWindowManager();
    return m_running;
}

bool DesktopSession::startDisplay()
{
    // Each desktop takes a display number under a lock of the test desktops' own, held while it lives: the X server's
    // own lock file names its owner by a process id that a desktop in another process namespace cannot see, so two
    // desktops side by side could take one number and overwrite each other's socket and compiled keymap. A number that
    // the server cannot take (another server of the machine has it) or on which it ends at once is passed over, a few
    // times. With -displayfd the server writes the number once it accepts clients.
    QString number;
    int started = 0;
    for (int candidate = firstDisplay;
         candidate < firstDisplay + displayCount && number.isEmpty() && started < displayAttempts; ++candidate) {
        auto lock =
            std::make_unique<QFile>(QDir::temp().filePath(QStringLiteral("lumidock-desktop-%1.lock").arg(candidate)));
        if (!lock->open(QIODevice::ReadWrite) || ::flock(lock->handle(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        if (m_server) {
            qWarning().noquote() << "Xvfb did not start, trying another display:"
                                 << programOutput(QStringLiteral("xvfb"));
        }
        ++started;
        m_server = std::make_unique<QProcess>();
        m_server->setStandardErrorFile(m_folder.filePath(QStringLiteral("xvfb.log")));
        m_server->start(xvfbProgram, {QLatin1Char(':') + QString::number(candidate), QStringLiteral("-displayfd"),
                                      QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                      QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height()),
                                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        waitUntil([this] { return m_server->canReadLine() || m_server->state() == QProcess::NotRunning; }, startLimit);
        number = QString::fromLatin1(m_server->readLine()).trimmed();
        if (!number.isEmpty()) {
            m_displayLock = std::move(lock);
        }
    }
    if (number.isEmpty()) {
        return fail(QStringLiteral("Xvfb did not start: %1").arg(programOutput(QStringLiteral("xvfb"))), true);
    }
    m_display = QLatin1Char(':') + number;
    m_sessionBus = std::make_unique<PrivateBus>();
    if (!m_sessionBus->isRunning()) {
        return fail(QStringLiteral("the session bus did not start"));
    }
    return true;
}

bool DesktopSession::startAccessibilityBus()
{
    // The launcher starts the accessibility bus at once and tells its address on the session bus, where
    // applications and assistive technologies ask for it.
    if (!startProgram(QStringLiteral("at-spi-bus-launcher"), busLauncherProgram,
                      {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")})) {
        m_unavailable = true;
        return false;
    }
    const QString sessionConnection = QStringLiteral("desktop-session-") + QUuid::createUuid().toString();
    QDBusConnection sessionBus = m_sessionBus->connect(sessionConnection);
    waitUntil(
        [&] {
            const QDBusMessage reply = callWithEventLoop(
                sessionBus,
                QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                               QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                toolLimit);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                m_accessibilityBus = reply.arguments().constFirst().toString();
            }
            return !m_accessibilityBus.isEmpty();
        },
        startLimit);
    if (m_accessibilityBus.isEmpty()) {
        return fail(QStringLiteral("the accessibility bus did not start: %1")
                        .arg(programOutput(QStringLiteral("at-spi-bus-launcher"))));
    }

    return startRegistry();
}

bool DesktopSession::startRegistry()
{
    // The registry lists the applications for assistive technologies; programs look for it when they start. Beside
    // a busy test run it now and then never registers at all, or takes its name and then answers nothing (about one
    // desktop in a run of every suite, seen as a first event listener left without an answer): one that does not
    // answer within registryLimit is ended, with its stack written to the test's output where gdb is at hand, and
    // started anew.
    for (int attempt = 1; attempt <= registryAttempts; ++attempt) {
        m_registry = startProgram(QStringLiteral("at-spi2-registryd"), registryProgram, {});
        if (m_registry == nullptr) {
            m_unavailable = true;
            return false;
        }
        if (registryServes()) {
            return true;
        }
        stopRegistry(QStringLiteral("did not serve within %1 s").arg(std::chrono::seconds(registryLimit).count()));
    }
    return fail(QStringLiteral("the accessibility registry did not start: %1")
                    .arg(programOutput(QStringLiteral("at-spi2-registryd"))));
}

bool DesktopSession::restartRegistry()
{
    stopRegistry(QStringLiteral("stopped answering"));
    return startRegistry();
}

void DesktopSession::stopRegistry(const QString& why)
{
    if (m_registry == nullptr) {
        return;
    }
    qWarning().noquote() << QStringLiteral("the accessibility registry %1; its stack:\n%2")
                                .arg(why, stackOf(*m_registry).value_or(m_error));
    stopProgram(m_registry);
    m_registry = nullptr;
}

bool DesktopSession::registryServes()
{
    const QString registry = QStringLiteral("org.a11y.atspi.Registry");
    const QString connection = QStringLiteral("desktop-accessibility-") + QUuid::createUuid().toString();
    bool serves = false;
    {
        const QDBusConnection accessibilityBus = QDBusConnection::connectToBus(m_accessibilityBus, connection);
        const bool registered =
            accessibilityBus.isConnected() &&
            waitUntil([&] { return accessibilityBus.interface()->isServiceRegistered(registry); }, registryLimit);
        // A question it answers only from its main loop, which it reaches once it has started.
        serves = registered &&
                 callWithEventLoop(accessibilityBus,
                                   QDBusMessage::createMethodCall(registry, QStringLiteral("/org/a11y/atspi/registry"),
                                                                  registry, QStringLiteral("GetRegisteredEvents")),
                                   registryLimit)
                         .type() == QDBusMessage::ReplyMessage;
    }
    QDBusConnection::disconnectFromBus(connection);
    return serves;
}

std::optional<QString> DesktopSession::stackOf(const QProcess& process)
{
    return runTool(QStringLiteral("gdb"),
                   {QStringLiteral("-p"), QString::number(process.processId()), QStringLiteral("-batch"),
                    QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
}

bool DesktopSession::startWindowManager()
{
    if (!startProgram(QStringLiteral("openbox"), windowManagerProgram, {QStringLiteral("--sm-disable")})) {
        return false;
    }
    // A window manager announces itself on the root window once it manages the screen.
    const bool managing = waitUntil(
        [this] {
            const std::optional<QString> check =
                runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            return check && check->contains(QStringLiteral("window id"));
        },
        startLimit);
    if (!managing) {
        return fail(
            QStringLiteral("openbox did not manage the screen: %1").arg(programOutput(QStringLiteral("openbox"))));
    }
    return windowManagerAnswers() ||
           fail(QStringLiteral("openbox did not answer: %1").arg(programOutput(QStringLiteral("openbox"))));
}

bool DesktopSession::windowManagerAnswers()
{
    // openbox announces itself before it has finished starting, and what reaches it meanwhile can wait unanswered
    // until some later event wakes it: a tray started then never got its panel shown. It serves once it answers from
    // its event loop: a switch to the second of its four desktops and back, each asked again until it is done.
    for (const int desktop : {1, 0}) {
        const bool switched = waitUntil(
            [&] {
                return runTool(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QString::number(desktop)})
                           .has_value() &&
                       waitUntil([&] { return currentDesktop() == desktop; }, answerLimit);
            },
            startLimit);
        if (!switched) {
            return false;
        }
    }
    return true;
}

std::optional<int> DesktopSession::currentDesktop()
{
    // "_NET_CURRENT_DESKTOP(CARDINAL) = 1"
    const std::optional<QString> property =
        runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CURRENT_DESKTOP")});
    bool isNumber = false;
    const int desktop = property ? property->section(QLatin1Char('='), 1).trimmed().toInt(&isNumber) : 0;
    return isNumber ? std::optional(desktop) : std::nullopt;
}

QMap<QString, std::optional<QString>> DesktopSession::variables() const
{
    return {
        {QStringLiteral("DISPLAY"), m_display},
        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus ? m_sessionBus->address() : QString()},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
        {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11")},
        {QStringLiteral("WAYLAND_DISPLAY"), std::nullopt},
        {QStringLiteral("AT_SPI_BUS_ADDRESS"), std::nullopt},
    };
}

QDBusConnection DesktopSession::connectSessionBus(const QString& name)
{
    return m_sessionBus->connect(name);
}

QProcessEnvironment DesktopSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto variables = this->variables();
    for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable) {
        if (variable.value()) {
            environment.insert(variable.key(), *variable.value());
        } else {
            environment.remove(variable.key());
        }
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.filePath(QStringLiteral("runtime")));
    return environment;
}

QProcess* DesktopSession::startProgram(const QString& name, const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    // A file rather than a pipe: a program that writes much never waits for a reader.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(m_folder.filePath(name + QStringLiteral(".log")));
    process->start(program, arguments);
    if (!process->waitForStarted(milliseconds(startLimit))) {
        fail(QStringLiteral("%1 did not start: %2").arg(program, process->errorString()));
        return nullptr;
    }
    m_programs.push_back(std::move(process));
    return m_programs.back().get();
}

void DesktopSession::stopProgram(QProcess* process)
{
    const auto found =
        std::find_if(m_programs.begin(), m_programs.end(), [process](const auto& p) { return p.get() == process; });
    if (found != m_programs.end()) {
        stop(**found);
        m_programs.erase(found);
    }
}

QString DesktopSession::programOutput(const QString& name) const
{
    QFile file(m_folder.filePath(name + QStringLiteral(".log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::optional<QString> DesktopSession::runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    // With the event loop running: the test's simulated peers keep answering meanwhile.
    const bool ended = waitUntil([&tool] { return tool.state() == QProcess::NotRunning; }, toolLimit);
    if (!ended) {
        stop(tool);
    }
    if (!ended || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        m_error = QStringLiteral("%1 %2 failed: %3")
                      .arg(program, arguments.join(QLatin1Char(' ')), QString::fromUtf8(tool.readAllStandardError()));
        return std::nullopt;
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}
