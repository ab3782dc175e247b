/*
 * Runs SceneScriptLibrary on small generated scripts and checks which files load, in what order
 * and on which thread, what they answer, and how failing, endless or oversized scripts are
 * reported. A test writes its files into a temporary bundle or user folder, then builds the
 * library, whose error handler collects the shown messages in m_shown while a LogCapture counts
 * the logged ones. Questions are put directly on the main thread, or through renderedRequest(),
 * which turns the event loop until the render thread has answered. Except in one test the watchdog
 * reads the fixture's manual clock, so the test decides when a script has run too long.
 */
#include "scenes/scripts/SceneScriptLibrary.h"

#include "foundation/lightvalues/LightScene.h"
#include "foundation/logging/Logger.h"
#include "platform/SystemClock.h"
#include "scenes/scripts/SceneScriptFolders.h"
#include "tests/scenes/scripts/RenderedRequest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// A script that keeps the contract; `extra` is evaluated after it and may replace any of its functions.
QByteArray script(const QString& identifier, const QString& name, const QString& extra = QString())
{
    // The three-argument arg() fills %1, %2 and %3 in one pass, so a place marker inside `extra`
    // is left alone. Since `extra` stands last, an assignment such as "getName = undefined;" wins
    // over the function above it, and an `extra` that throws still leaves the functions defined.
    return QStringLiteral(R"(
function getName() { return "%2"; }
function getIdentifier() { return "%1"; }
function getParameters() { return [{type: "color_list", name: "colors", title: "Colours", max: 4}]; }
function getIcon() { return "icon of %1"; }
function generateScene(sceneID, sceneName, numLeds, parameters) { return {id: sceneID, leds: numLeds}; }
function deflatedSceneRequest(scene, lightsOn, brightness, parameters) {
    return utf8Bytes(JSON.stringify({scene: scene, on: lightsOn, brightness: brightness}));
}
function toggleSceneOnRequest(sceneID, lightsOn) { return JSON.stringify({on: lightsOn ? 1 : 0}); }
function changeBrightnessRequest(sceneID, brightness) { return JSON.stringify({brightness: brightness}); }
function changeSceneNameRequest(sceneID, sceneName) { return JSON.stringify({name: sceneName}); }
%3
)")
        .arg(identifier, name, extra)
        .toUtf8();
}

// Asks for a full scene unless the caller sets one of the flags toggleOnly, brightnessOnly or
// sceneNameOnly. The argument is the script's identifier and goes into the "scene" parameter, not
// into info.identifier.
SceneGenerator::SceneRequestInfo request(const QString& identifier)
{
    SceneGenerator::SceneRequestInfo info;
    // This is what a script receives as sceneID. It differs from the script identifiers used here,
    // so a body such as {"id":"favourite-1","leds":60} shows that the two were not mixed up.
    info.identifier = QStringLiteral("favourite-1");
    info.sceneName = QStringLiteral("Evening");
    info.ledCount = 60;
    info.lightOn = true;
    info.brightness = 40;
    info.parameters = {{QStringLiteral("scene"), identifier}};
    return info;
}

// While a script spins on the thread that loads it, that thread cannot move the watchdog's clock: this one moves it
// past the limit each time the script logs that it is about to spin ("js-log: spinning ..."), so only a script that
// never returns is stopped.
class SpinReleaser final {
public:
    SpinReleaser(ManualClock& clock, std::chrono::milliseconds limit)
        : m_thread([this, &clock, limit] {
              // Holds the spin count at which the clock was last moved. When the count goes from 0
              // to 1 the clock moves once, then stands still until a second spin is logged;
              // without this it would run on and stop scripts that do return.
              int released = 0;
              while (!m_done) {
                  // The count is polled, so no flush is needed: a message still on its way is
                  // found in a later round.
                  const int spinning = m_log.count(QStringLiteral("js-log: spinning"));
                  if (spinning > released) {
                      // One millisecond beyond the limit, as the watchdog reports scripts that ran
                      // longer than it: 1001 ms for the default of 1000 ms.
                      clock.advance(limit + 1ms);
                      released = spinning;
                  }
                  std::this_thread::yield();
              }
          })
    {
    }
    // The thread uses the clock and this object's members, so it has to end before they do. Tests
    // put the releaser in a block of its own, after which the clock stands still again.
    ~SpinReleaser()
    {
        m_done = true;
        m_thread.join();
    }
    // The running thread holds this object's address, which a copy could not share.
    SpinReleaser(const SpinReleaser&) = delete;
    SpinReleaser& operator=(const SpinReleaser&) = delete;

private:
    LogCapture m_log;
    std::atomic<bool> m_done{false};
    // Declared last because the thread starts while the members are being initialised and reads
    // m_log and m_done at once; both must exist by then.
    std::thread m_thread;
};

// Gives each test its own folders, clock and list of messages. A library made by load() uses the
// clock and calls back into the fixture, so it must not outlive it; the tests keep it in a local
// variable, which goes first.
class SceneScriptLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // QFile::copy() does not make missing folders, so the bundle has to exist before the
        // helpers are copied into it.
        QDir().mkpath(bundle());
        // The fixture scripts render their bodies with the program's own byte helpers.
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMIDOCK_RESOURCES_DIR "/javascript-scenes/bytes.inc.js"),
                                QDir(bundle()).filePath(QStringLiteral("bytes.inc.js"))));
    }

    QString bundle() const { return m_root.filePath(QStringLiteral("bundle")); }
    // SetUp() does not create this folder. It appears with the first file written to it or when a
    // library is loaded, which one test relies on.
    QString user() const { return m_root.filePath(QStringLiteral("data/Lumidock/Scenes")); }

    // Replaces a file that is already there, and closes it on return so that the library reads the
    // whole content. A failed ASSERT leaves this function alone; the test that called it goes on.
    static void write(const QString& folder, const QString& name, const QByteArray& content)
    {
        // Makes the folder of the file rather than `folder` itself, so that a name such as
        // "deeper/a.js" may carry subfolders.
        QDir().mkpath(QFileInfo(QDir(folder).filePath(name)).path());
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Looks at the folders anew on each call, so files and permissions changed between two calls
    // count. It returns before a script has been evaluated: that happens as the event loop turns,
    // or at once when a question needs the scripts.
    std::unique_ptr<SceneScriptLibrary> load(std::chrono::milliseconds limit = ScriptWatchdog::defaultLimit)
    {
        auto library = std::make_unique<SceneScriptLibrary>(SceneScriptFolders::find(bundle(), user()), m_clock, limit);
        library->setErrorHandler([this](const QString& text) { m_shown.append(text); });
        return library;
    }

    QTemporaryDir m_root;
    // The watchdog's clock: it stands still while a test renders unless the test lets it run meanwhile, so that only
    // a script that never returns is stopped.
    ManualClock m_clock;
    // What the handler was given, in order. It is not cleared between two libraries of one test,
    // and messages from the render thread have to be waited for.
    QStringList m_shown;
};

// Two bundle files and five user files leave two scenes. Script c takes its name from a function
// that exists in the user's include file alone, so its getName() fails; the others drop out by
// identifier or by file name.
TEST_F(SceneScriptLibraryTest, LoadsTheProgramsScriptsThenTheUsersWithTheirIncludes)
{
    write(bundle(), QStringLiteral("b.js"), script(QStringLiteral("b"), QStringLiteral("Beta")));
    write(bundle(), QStringLiteral("c.js"),
          script(QStringLiteral("c"), QStringLiteral("Gamma"), QStringLiteral("getName = () => userName();")));
    write(user(), QStringLiteral("names.inc.js"), "function userName() { return 'alpha'; }");
    // Lies in a subfolder, while names.inc.js lies at the top: subfolders are searched, and their
    // scripts get the include file too.
    write(user(), QStringLiteral("deeper/a.js"),
          script(QStringLiteral("a"), QStringLiteral("unnamed"), QStringLiteral("getName = () => userName();")));
    // Claims an identifier that the bundle's b.js already has. The bundle is loaded first and
    // keeps it, which the name "Beta" below proves.
    write(user(), QStringLiteral("deeper/same.js"), script(QStringLiteral("b"), QStringLiteral("impostor")));
    write(user(), QStringLiteral("skipped.js"),
          script(QStringLiteral("com.trandel.ld.sc.ai-snake"), QStringLiteral("x")));
    write(user(), QStringLiteral("notes.txt"), script(QStringLiteral("t"), QStringLiteral("text")));
    LogCapture log;

    const auto library = load();

    // This is load order, the bundle before the user's folder, so b precedes a although "alpha"
    // sorts before "Beta" in availableScenes().
    EXPECT_EQ(library->sceneIdentifiers(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    const QList<SceneInfo> scenes = library->availableScenes();
    ASSERT_EQ(scenes.size(), 2);
    // By name, whatever the case; the user's include file named the user's script.
    EXPECT_EQ(scenes[0].name, QStringLiteral("alpha"));
    EXPECT_EQ(scenes[1].name, QStringLiteral("Beta"));
    ASSERT_TRUE(Logger::flush());
    // The program's script that relies on a user's include file is not loaded; the ignored one is not logged.
    EXPECT_EQ(log.count(QStringLiteral("loadJavaScriptScenes(): could not load JavaScript from")), 1);
    EXPECT_EQ(log.count(QStringLiteral("c.js: no name")), 1);
    // The 4 is the `max` of the "color_list" parameter that script() declares.
    EXPECT_EQ(library->maxColorsForScene(QStringLiteral("a")), 4);
    // No script is called "unknown", so the "scene" value in the parameters decides: it names b,
    // whose getParameters() lists one entry.
    EXPECT_EQ(
        library->parameterConfigs(QStringLiteral("unknown"), sceneParametersForIdentifier(QStringLiteral("b")))->size(),
        1U);
}

// All the faulty files share one folder and one library, so the test also shows that a refused
// script does not keep another from loading.
TEST_F(SceneScriptLibraryTest, AScriptThatBreaksTheContractIsSkippedAndLogged)
{
    const struct {
        const char* file;
        // Bytes rather than a QString, because latin1.js needs a lone 0xE9. In UTF-8 that byte
        // opens a three-byte sequence, but a quotation mark follows it, so the text cannot be
        // decoded.
        QByteArray content;
        // Null marks the file that is expected to load after all; the loop at the end then looks
        // for no refusal.
        const char* reason;
    } cases[] = {
        {"noname.js", script(QStringLiteral("n"), QString(), QStringLiteral("getName = undefined;")), "no name"},
        {"noid.js", script(QString(), QStringLiteral("x"), QStringLiteral("getIdentifier = () => null;")),
         "no identifier"},
        {"noparams.js", script(QStringLiteral("p"), QStringLiteral("x"), QStringLiteral("getParameters = () => 3;")),
         "no parameters"},
        {"badparam.js",
         script(QStringLiteral("q"), QStringLiteral("x"), QStringLiteral("getParameters = () => [{name: 'n'}];")),
         "incomplete parameters"},
        {"throws.js", script(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("throw new Error('boom');")),
         nullptr},
        {"latin1.js", QByteArray("function getName() { return \"caf\xe9\"; }"), "latin1.js is not UTF-8 text"},
    };
    for (const auto& c : cases) {
        write(bundle(), QString::fromLatin1(c.file), c.content);
    }
    LogCapture log;
    const auto library = load();
    ASSERT_TRUE(Logger::flush());
    // A script that throws while it is evaluated still loads when its functions were defined before.
    EXPECT_EQ(library->sceneIdentifiers(), QStringList{QStringLiteral("t")});
    EXPECT_EQ(log.count(QStringLiteral("Exception while evaluating JavaScript: Error: boom")), 1);
    for (const auto& c : cases) {
        if (c.reason) {
            EXPECT_EQ(log.count(QStringLiteral("%1: %2").arg(QLatin1String(c.file), QLatin1String(c.reason))), 1)
                << c.file;
        }
    }
}

TEST_F(SceneScriptLibraryTest, UserScriptsComeOnlyFromAFolderAndFilesOfTheUsersAlone)
{
    QTemporaryDir outside;
    write(outside.path(), QStringLiteral("out.js"), script(QStringLiteral("out"), QStringLiteral("Out")));
    write(user(), QStringLiteral("mine.js"), script(QStringLiteral("mine"), QStringLiteral("Mine")));
    write(user(), QStringLiteral("open.js"), script(QStringLiteral("open"), QStringLiteral("Open")));
    // Others may now write to this file, which is enough to refuse it; mine.js beside it keeps the
    // permissions it was created with.
    QFile::setPermissions(QDir(user()).filePath(QStringLiteral("open.js")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    // The first argument is the target, the second the link. The link itself lies in the user's
    // folder, so it can be refused only for where it leads.
    QFile::link(QDir(outside.path()).filePath(QStringLiteral("out.js")),
                QDir(user()).filePath(QStringLiteral("link.js")));
    LogCapture log;

    // The bundle holds nothing but the include file here, so the identifiers listed are those of
    // user scripts.
    EXPECT_EQ(load()->sceneIdentifiers(), QStringList{QStringLiteral("mine")});
    ASSERT_TRUE(Logger::flush());
    EXPECT_EQ(log.count(QStringLiteral("link.js: it leads out of the scenes folder")), 1);
    EXPECT_EQ(log.count(QStringLiteral("open.js: not the user's alone")), 1);

    // A folder that others may write to is not used at all.
    QFile::setPermissions(user(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther |
                                      QFile::ExeOther | QFile::ReadOther);
    EXPECT_TRUE(load()->sceneIdentifiers().isEmpty());
}

TEST_F(SceneScriptLibraryTest, TheUserFolderIsMadePrivateAndAPlainFileInItsPlaceMeansNoUserScripts)
{
    ASSERT_FALSE(QFileInfo::exists(user()));
    // The library is dropped at once: the folder is made on loading, without waiting for the event
    // loop or a question.
    load();
    // In QFile's flags the two lowest hexadecimal digits are the rights of the group and of
    // others, so 0x0077 covers both. The digits above them, for the owner and the current user,
    // are not looked at.
    EXPECT_EQ(QFileInfo(user()).permissions() & 0x0077, 0);
    EXPECT_TRUE(QFileInfo(user()).isDir());

    QDir(user()).removeRecursively();
    // Here the parent is passed as the folder and "Scenes" as the file, which puts a plain file
    // exactly where user() points.
    write(QFileInfo(user()).path(), QStringLiteral("Scenes"), "a file");
    LogCapture log;
    EXPECT_TRUE(load()->sceneIdentifiers().isEmpty());
    ASSERT_TRUE(Logger::flush());
    EXPECT_EQ(log.count(QStringLiteral("because plain file exists")), 1);
}

TEST_F(SceneScriptLibraryTest, TheMainThreadLoadsAScriptEveryTwoTurnsUnlessAQuestionNeedsThemAll)
{
    const QStringList identifiers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                     QStringLiteral("d")};
    for (const QString& identifier : identifiers) {
        write(bundle(), identifier + QStringLiteral(".js"),
              script(identifier, identifier.toUpper(), QStringLiteral("console.log('evaluated');")));
    }
    LogCapture log;
    // Flushes before it counts, so that messages still under way are included. The count runs on
    // over both libraries of this test: 4 after the first, 8 after the second.
    const auto evaluated = [&log] {
        EXPECT_TRUE(Logger::flush());
        return log.count(QStringLiteral("js-log: evaluated"));
    };

    auto library = load();
    // Connected before the event loop turns for the first time, so the signal cannot be missed. It
    // is held by pointer because a spy cannot be pointed at another library later.
    auto loaded = std::make_unique<QSignalSpy>(library.get(), &SceneScriptLibrary::scenesLoaded);
    EXPECT_EQ(evaluated(), 0);
    // One turn makes an engine, the next loads a script into it.
    for (int turn = 1; turn <= 4; ++turn) {
        QCoreApplication::processEvents();
        // Whole-number division gives the steps: 0 after the first turn, 1 after the second and
        // third, 2 after the fourth.
        EXPECT_EQ(evaluated(), turn / 2) << turn;
    }
    EXPECT_FALSE(library->hasLoadedAllScenes());
    // The answer is the whole library's, in load order; the news of it comes on the next turn.
    EXPECT_EQ(library->sceneIdentifiers(), identifiers);
    EXPECT_TRUE(library->hasLoadedAllScenes());
    // The signal is not sent from inside the question, so a caller is not called back in the
    // middle of its own call.
    EXPECT_EQ(loaded->size(), 0);
    QCoreApplication::processEvents();
    // Still four: the turn that was waiting to load the next script does not evaluate one a second
    // time.
    EXPECT_EQ(evaluated(), 4);
    EXPECT_EQ(loaded->size(), 1);

    // Left to the event loop, it loads them all and says so once.
    library = load();
    loaded = std::make_unique<QSignalSpy>(library.get(), &SceneScriptLibrary::scenesLoaded);
    EXPECT_TRUE(waitUntil([&loaded] { return loaded->size() == 1; }));
    EXPECT_TRUE(library->hasLoadedAllScenes());
    EXPECT_EQ(evaluated(), 8);
    EXPECT_EQ(library->availableScenes().size(), 4);
    // One more turn shows that the signal is not repeated once everything is loaded.
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded->size(), 1);
}

TEST_F(SceneScriptLibraryTest, TheRenderThreadLoadsAScriptWhenALightFirstAsksForIt)
{
    for (const QString& identifier : {QStringLiteral("a"), QStringLiteral("b")}) {
        write(bundle(), identifier + QStringLiteral(".js"),
              script(identifier, identifier, QStringLiteral("console.log('evaluated %1');").arg(identifier)));
    }
    LogCapture log;
    const auto library = load();
    // Makes the main thread evaluate both scripts now, so that further evaluations in the log
    // belong to the render thread.
    ASSERT_EQ(library->sceneIdentifiers().size(), 2);

    SceneGenerator::SceneRequestInfo toggle = request(QStringLiteral("b"));
    toggle.toggleOnly = true;
    EXPECT_EQ(renderedRequest(*library, QStringLiteral("b"), toggle), QByteArray(R"({"on":1})"));
    EXPECT_EQ(renderedRequest(*library, QStringLiteral("b"), request(QStringLiteral("b"))),
              QByteArray(R"({"scene":{"id":"favourite-1","leds":60},"on":true,"brightness":40})"));
    ASSERT_TRUE(Logger::flush());
    // Once, on the main thread: no light asked for a, so the render thread left it alone.
    EXPECT_EQ(log.count(QStringLiteral("js-log: evaluated a")), 1);
    // Once on each thread. Two bodies were rendered from b, so the second request used the engine
    // that the first had loaded.
    EXPECT_EQ(log.count(QStringLiteral("js-log: evaluated b")), 2);
}

TEST_F(SceneScriptLibraryTest, RequestBodiesAreRenderedOffTheMainThreadForEachKindOfChange)
{
    write(bundle(), QStringLiteral("s.js"), script(QStringLiteral("s"), QStringLiteral("S")));
    const auto library = load();
    const struct {
        const char* what;
        // At most one flag is set in a case; with none set the whole scene is rendered through
        // deflatedSceneRequest().
        bool toggleOnly, brightnessOnly, sceneNameOnly;
        QByteArray body;
    } cases[] = {
        {"toggle", true, false, false, R"({"on":1})"},
        {"brightness", false, true, false, R"({"brightness":40})"},
        {"rename", false, false, true, R"({"name":"Evening"})"},
        {"full scene", false, false, false, R"({"scene":{"id":"favourite-1","leds":60},"on":true,"brightness":40})"},
    };
    for (const auto& c : cases) {
        SceneGenerator::SceneRequestInfo info = request(QStringLiteral("s"));
        info.toggleOnly = c.toggleOnly;
        info.brightnessOnly = c.brightnessOnly;
        info.sceneNameOnly = c.sceneNameOnly;
        EXPECT_EQ(renderedRequest(*library, QStringLiteral("s"), info), c.body) << c.what;
    }
    // Even for a script that does not exist the completion runs, with nothing in it.
    // renderedRequest() depends on that, as it waits for the call.
    EXPECT_EQ(renderedRequest(*library, QStringLiteral("gone"), request(QStringLiteral("gone"))), std::nullopt);
}

TEST_F(SceneScriptLibraryTest, ExceptionsAreShownOncePerScriptAndTextFromEitherThread)
{
    // The three replacements fail in different places: getIcon on the main thread,
    // toggleSceneOnRequest on the render thread, and fromByteArray in the encoding of a full
    // scene's bytes.
    const QString throwing = QStringLiteral("getIcon = () => { throw new Error('no icon'); };"
                                            "toggleSceneOnRequest = () => { throw new Error('no toggle'); };"
                                            "fromByteArray = () => 'not base64 \\n';");
    write(bundle(), QStringLiteral("x.js"), script(QStringLiteral("x"), QStringLiteral("X"), throwing));
    write(bundle(), QStringLiteral("y.js"), script(QStringLiteral("y"), QStringLiteral("Y"), throwing));
    const auto library = load();

    // On the main thread the handler hears of it before the call returns.
    EXPECT_EQ(library->iconDataForScene(QStringLiteral("x"), std::nullopt), std::nullopt);
    EXPECT_EQ(m_shown, QStringList{QStringLiteral("Error while evaluating javascript for scene: Error: no icon")});
    // The text equals that of x, yet it is shown: repeats are recognised by script and text
    // together.
    EXPECT_EQ(library->iconDataForScene(QStringLiteral("y"), std::nullopt), std::nullopt);
    EXPECT_EQ(m_shown.size(), 2);

    SceneGenerator::SceneRequestInfo toggle = request(QStringLiteral("x"));
    toggle.toggleOnly = true;
    EXPECT_EQ(renderedRequest(*library, QStringLiteral("x"), toggle), std::nullopt);
    // Fails exactly like the request before it, so it adds no message; the total stays at three.
    EXPECT_EQ(renderedRequest(*library, QStringLiteral("x"), toggle), std::nullopt);
    // A full scene whose Base64 text has a line break gives no body, and no error either.
    EXPECT_EQ(renderedRequest(*library, QStringLiteral("x"), request(QStringLiteral("x"))), std::nullopt);
    // The message may reach the handler later than the body reaches the completion, hence the
    // wait. It ends at three or more, so that a surplus message fails the exact count below
    // instead of running into the timeout.
    EXPECT_TRUE(waitUntil([this] { return m_shown.size() >= 3; }));
    EXPECT_EQ(m_shown.last(), QStringLiteral("Error while evaluating javascript for scene: Error: no toggle"));
    EXPECT_EQ(m_shown.size(), 3);
}

TEST_F(SceneScriptLibraryTest, TheWatchdogStopsAScriptThatNeverReturnsAndReportsItOnce)
{
    write(bundle(), QStringLiteral("loop.js"),
          script(QStringLiteral("loop"), QStringLiteral("Loop"),
                 QStringLiteral("changeSceneNameRequest = () => { console.log('spinning'); for (;;) {} };")));
    const auto library = load();
    SceneGenerator::SceneRequestInfo rename = request(QStringLiteral("loop"));
    rename.sceneNameOnly = true;
    // The manual clock crosses the second only once the render thread spins, not while it loads the scripts.
    {
        // Both renames log "spinning" before they loop, so the clock crosses the limit twice and
        // both are stopped. The second has the same text as the first and is not shown again.
        const SpinReleaser releaser(m_clock, ScriptWatchdog::defaultLimit);
        EXPECT_EQ(renderedRequest(*library, QStringLiteral("loop"), rename), std::nullopt);
        EXPECT_EQ(renderedRequest(*library, QStringLiteral("loop"), rename), std::nullopt);
    }
    EXPECT_TRUE(waitUntil([this] { return !m_shown.isEmpty(); }));
    EXPECT_EQ(m_shown, QStringList{QStringLiteral("Error while evaluating javascript for scene: "
                                                  "changeSceneNameRequest ran longer than 1000 ms and was stopped")});
    // The interrupted engine renders again.
    rename.sceneNameOnly = false;
    rename.brightnessOnly = true;
    EXPECT_EQ(renderedRequest(*library, QStringLiteral("loop"), rename), QByteArray(R"({"brightness":40})"));
}

// loop.js spins at its top level, and so does the include file that belongs to the user's scripts.
// The bundle's a and b stay usable throughout, first on the main thread and then on the render
// thread.
TEST_F(SceneScriptLibraryTest, EndlessLoopsAtTheTopLevelOfAFileAreStoppedOnEitherThread)
{
    write(bundle(), QStringLiteral("a.js"), script(QStringLiteral("a"), QStringLiteral("A")));
    write(bundle(), QStringLiteral("b.js"), script(QStringLiteral("b"), QStringLiteral("B")));
    write(user(), QStringLiteral("spin.inc.js"), "console.log('spinning in an include'); for (;;) {}");
    write(user(), QStringLiteral("loop.js"),
          script(QStringLiteral("loop"), QStringLiteral("Loop"),
                 QStringLiteral("console.log('spinning in a script'); while (true) {}")));
    LogCapture log;
    std::unique_ptr<SceneScriptLibrary> library;
    {
        // The question below loads everything on this very thread, which then hangs in the include
        // file and again in loop.js. Without the releaser's thread nobody would move the clock and
        // the test would not end.
        const SpinReleaser releaser(m_clock, ScriptWatchdog::defaultLimit);
        library = load();
        EXPECT_EQ(library->sceneIdentifiers(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }
    ASSERT_TRUE(Logger::flush());
    // The include file spun once, for the first script; every later script, on either thread, goes without it.
    EXPECT_EQ(log.count(QStringLiteral("js-log: spinning in an include")), 1);
    EXPECT_EQ(log.count(QStringLiteral(
                  "Exception while evaluating JavaScript: spin.inc.js ran longer than 1000 ms and was stopped")),
              1);
    EXPECT_EQ(log.count(QStringLiteral("spin.inc.js is left out of every scene script loaded from now on")), 1);
    // A script that spins at its top level is not loaded.
    EXPECT_EQ(log.count(QStringLiteral("loop.js: loop.js ran longer than 1000 ms and was stopped")), 1);
    // Faults met while loading go to the log; the error handler hears nothing of them.
    EXPECT_TRUE(m_shown.isEmpty());

    SceneGenerator::SceneRequestInfo toggle = request(QStringLiteral("a"));
    toggle.toggleOnly = true;
    EXPECT_EQ(renderedRequest(*library, QStringLiteral("a"), toggle), QByteArray(R"({"on":1})"));

    // A script changed on disk since the main thread loaded it spins on the render thread: stopped there, while the
    // main thread goes on turning its event loop, and the render thread renders on.
    write(
        bundle(), QStringLiteral("b.js"),
        script(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("console.log('spinning in b'); for (;;) {}")));
    // The request now names b, as the script asked for does; otherwise it is the same toggle.
    toggle.parameters = {{QStringLiteral("scene"), QStringLiteral("b")}};
    {
        const SpinReleaser releaser(m_clock, ScriptWatchdog::defaultLimit);
        // The render thread reads b.js here for the first time, after it was rewritten, so it
        // meets a loop that the main thread's copy of b never had.
        EXPECT_EQ(renderedRequest(*library, QStringLiteral("b"), toggle), std::nullopt);
    }
    toggle.parameters = {{QStringLiteral("scene"), QStringLiteral("a")}};
    EXPECT_EQ(renderedRequest(*library, QStringLiteral("a"), toggle), QByteArray(R"({"on":1})"));
    ASSERT_TRUE(Logger::flush());
    EXPECT_EQ(log.count(QStringLiteral("js-log: spinning in an include")), 1);
}

TEST_F(SceneScriptLibraryTest, AResultTooLargeToTakeIsAReportedErrorNotAFreeze)
{
    // The greatest length an array can have in JavaScript, 2^32 - 1. Such an array holds no
    // elements and costs nothing to make, but walking it, or joining it into text, would take
    // billions of steps.
    const QString huge = QStringLiteral("new Array(4294967295)");
    write(bundle(), QStringLiteral("noname.js"),
          script(QStringLiteral("noname"), QString(), QStringLiteral("getName = () => %1;").arg(huge)));
    // Puts the huge array where results are taken from: as the result itself, inside an object,
    // inside an array and as an argument of console.log(). The last function returns at once and
    // loops only when its result is turned into text.
    write(bundle(), QStringLiteral("big.js"),
          script(QStringLiteral("big"), QStringLiteral("Big"),
                 QStringLiteral(R"(
getIcon = () => %1;
getColors = () => %1;
parametersForAIColors = () => ({colors: %1});
changeSceneNameRequest = () => [%1];
toggleSceneOnRequest = () => { console.log(%1); return "logged"; };
changeBrightnessRequest = () => ({toString() { console.log("spinning in a toString"); for (;;) {} }});
)")
                     .arg(huge)));
    LogCapture log;
    const auto library = load();
    const QString big = QStringLiteral("big");
    // noname.js is refused because its getName() result cannot be taken, so no name is left to
    // show.
    EXPECT_EQ(library->sceneIdentifiers(), QStringList{big});
    EXPECT_EQ(log.count(QStringLiteral("Exception while evaluating JavaScript: getName gave a value too large to take "
                                       "(more than 65536 elements)")),
              1);

    // %1 stays open for the name of the function, which the message is expected to give.
    const QString tooLarge = QStringLiteral("Error while evaluating javascript for scene: %1 gave a value too large "
                                            "to take (more than 65536 elements)");
    // On the main thread the message is there when the call returns, so m_shown can be read
    // without waiting.
    EXPECT_EQ(library->iconDataForScene(big, std::nullopt), std::nullopt);
    EXPECT_EQ(m_shown.last(), tooLarge.arg(QStringLiteral("getIcon")));
    EXPECT_EQ(library->colors(big, std::nullopt), std::nullopt);
    EXPECT_EQ(m_shown.last(), tooLarge.arg(QStringLiteral("getColors")));
    EXPECT_EQ(library->parametersForAIScene(big, sceneParametersForIdentifier(big), std::nullopt, std::nullopt),
              std::nullopt);
    EXPECT_EQ(m_shown.last(), tooLarge.arg(QStringLiteral("parametersForAIColors")));

    // The render thread takes no more than the main thread, and neither does the console.
    SceneGenerator::SceneRequestInfo info = request(big);
    info.sceneNameOnly = true;
    EXPECT_EQ(renderedRequest(*library, big, info), std::nullopt);
    // Three messages came from the main thread; this is the fourth. Console output adds none, so
    // the next one expected below is the fifth.
    EXPECT_TRUE(waitUntil([&] { return m_shown.size() == 4; }));
    EXPECT_EQ(m_shown.last(), tooLarge.arg(QStringLiteral("changeSceneNameRequest")));
    info.sceneNameOnly = false;
    info.toggleOnly = true;
    // An oversized argument to console.log() is no error for the script: a short note is logged in
    // its place and the function goes on to return its text.
    EXPECT_EQ(renderedRequest(*library, big, info), QByteArray("logged"));
    ASSERT_TRUE(Logger::flush());
    EXPECT_EQ(log.count(QStringLiteral("js-log: more than 65536 elements")), 1);

    // A value's own toString() runs under the watchdog as well.
    info.toggleOnly = false;
    info.brightnessOnly = true;
    {
        const SpinReleaser releaser(m_clock, ScriptWatchdog::defaultLimit);
        // The function has already returned when the loop starts, yet the message names it, since
        // turning its result into text counts as part of the call.
        EXPECT_EQ(renderedRequest(*library, big, info), std::nullopt);
    }
    EXPECT_TRUE(waitUntil([&] { return m_shown.size() == 5; }));
    EXPECT_EQ(m_shown.last(), QStringLiteral("Error while evaluating javascript for scene: changeBrightnessRequest "
                                             "ran longer than 1000 ms and was stopped"));
}

// The script logs nothing before it loops, so a SpinReleaser would not notice it. The test
// therefore takes the real clock with a limit of 20 ms, and builds the library itself because
// load() would pass the manual clock.
TEST_F(SceneScriptLibraryTest, AMainThreadCallThatNeverReturnsIsStoppedToo)
{
    write(bundle(), QStringLiteral("loop.js"),
          script(QStringLiteral("loop"), QStringLiteral("Loop"), QStringLiteral("getColors = () => { for (;;) {} };")));
    SystemClock clock;
    SceneScriptLibrary library(SceneScriptFolders::find(bundle(), QString()), clock, std::chrono::milliseconds(20));
    EXPECT_EQ(library.colors(QStringLiteral("loop"), std::nullopt), std::nullopt);
}

TEST_F(SceneScriptLibraryTest, ColoursAreReadOncePerScriptAndOnlyWhenTheyAreTexts)
{
    // `asked` counts the calls within one engine. The first answer mixes a text with a number and
    // is refused as a whole; from the second call on the answer is good.
    write(bundle(), QStringLiteral("c.js"),
          script(QStringLiteral("c"), QStringLiteral("C"),
                 QStringLiteral("let asked = 0; getColors = () => ++asked == 1 ? ['#FF0000', 3] : ['#00FF00'];")));
    const auto library = load();
    EXPECT_EQ(library->colors(QStringLiteral("c"), std::nullopt), std::nullopt);
    // The refused answer was not kept, so the script is asked again and now gives its one colour.
    EXPECT_EQ(library->colors(QStringLiteral("c"), std::nullopt), QStringList{QStringLiteral("#00FF00")});
    SceneParameters other = sceneParametersForIdentifier(QStringLiteral("c"));
    other.emplace(QStringLiteral("speed"), SceneValue(Json(3)));
    // The "scene" parameter leads to c although the identifier is unknown, and the extra "speed"
    // does not change the answer.
    EXPECT_EQ(library->colors(QStringLiteral("unknown"), other), QStringList{QStringLiteral("#00FF00")});
}

TEST_F(SceneScriptLibraryTest, AIPalettesBecomeParametersWithWholeNumbersKeptWhole)
{
    // The result mixes whole numbers, a fraction, lists and a null, and tries to replace "scene"
    // with "plain".
    write(bundle(), QStringLiteral("ai.js"), script(QStringLiteral("ai"), QStringLiteral("AI"), QStringLiteral(R"(
function parametersForAIColors(parameters, colors, dynamism) {
    return {speed: 40, ratio: 0.5, colors: colors ? colors.map(c => c.colorString) : null,
            weights: colors ? colors.map(c => c.weight) : [], dynamism: dynamism, had: parameters.scene,
            scene: "plain"};
})")));
    write(bundle(), QStringLiteral("plain.js"), script(QStringLiteral("plain"), QStringLiteral("Plain")));
    const auto library = load();
    // Scenes come sorted by name, so "AI" is at 0 and "Plain" at 1. What sets them apart is that
    // ai.js defines parametersForAIColors().
    EXPECT_TRUE(library->availableScenes()[0].supportsAI);
    EXPECT_FALSE(library->availableScenes()[1].supportsAI);

    const std::optional<SceneParameters> made =
        library->parametersForAIScene(QStringLiteral("ai"), sceneParametersForIdentifier(QStringLiteral("ai")),
                                      QList<AISceneColor>{{3, QStringLiteral("#FF0000"), QStringLiteral("red")},
                                                          {1, QStringLiteral("#0000FF"), QStringLiteral("blue")}},
                                      std::nullopt);
    ASSERT_TRUE(made);
    // Weights 3 and 1 and speed 40 come back without a decimal point, 0.5 as a fraction, and the
    // missing dynamism as null. "had" shows that the script was given "scene" as "ai", and "scene"
    // is still "ai" despite the script's "plain".
    EXPECT_EQ(describeSceneParameters(*made),
              QStringLiteral(R"({"colors":["#FF0000","#0000FF"],"dynamism":null,"had":"ai","ratio":0.5,)"
                             R"("scene":"ai","speed":40,"weights":[3,1]})"))
        << "the scene stays the script's own";
    EXPECT_EQ(library->parametersForAIScene(QStringLiteral("plain"), {}, std::nullopt, 0.5), std::nullopt);

    // A scene takes a palette when the script its "scene" names does.
    const auto scene = [](const QString& id, const OptionalSceneParameters& parameters) {
        auto made = std::make_unique<LightScene>(id, QStringLiteral("Evening"), SceneElement::List{});
        made->setSceneParameters(parameters);
        return made;
    };
    const SceneParameters ai = sceneParametersForIdentifier(QStringLiteral("ai"));
    // The id plays no part: "favourite" with the parameters of ai takes a palette, while the id
    // "ai" with the parameters of plain does not.
    EXPECT_TRUE(library->supportsAI(*scene(QStringLiteral("favourite"), ai)));
    EXPECT_FALSE(
        library->supportsAI(*scene(QStringLiteral("ai"), sceneParametersForIdentifier(QStringLiteral("plain")))));
    EXPECT_FALSE(library->supportsAI(*scene(QStringLiteral("ai"), std::nullopt)));
    EXPECT_FALSE(
        library->supportsAI(*scene(QStringLiteral("ai"), sceneParametersForIdentifier(QStringLiteral("gone")))));
    SceneParameters unnamed = ai;
    // "scene" is already in the map, so emplace() would leave the old value in place. The number 5
    // names no script.
    unnamed.insert_or_assign(QStringLiteral("scene"), SceneValue(Json(5)));
    EXPECT_FALSE(library->supportsAI(*scene(QStringLiteral("ai"), unnamed)));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
