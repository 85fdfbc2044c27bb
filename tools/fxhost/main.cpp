// fxhost: runs plug-in effects outside an editor. Loads a service library (named directly or
// through the plug-in registry), lists its effects, keeps an instance's parameters, renders a frame
// in tiles on several threads and writes it as 16-bit PNG or EXR, and shows the effect's views.

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <charconv>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/fxplug/PluginRegistry.hpp"
#include "platform/notify/HostEditor.hpp"
#include "tools/fxhost/EffectInstance.hpp"
#include "tools/fxhost/HostActions.hpp"
#include "tools/fxhost/HostWindows.hpp"
#include "tools/fxhost/ImageFiles.hpp"
#include "tools/fxhost/ParameterInput.hpp"
#include "tools/fxhost/ServiceLibrary.hpp"
#include "tools/fxhost/TileRender.hpp"

namespace {

using namespace fxhost;
using namespace platform::fxplug;

// Printed after the message whenever std::invalid_argument reaches main, so it has to list each
// command that run dispatches.
constexpr const char* kUsage = R"(usage:
  fxhost list     SERVICE
  fxhost register --library PATH [--name NAME]
  fxhost params   SERVICE --effect NAME [VALUES] [--press ID]... [--run SECONDS]
  fxhost state    SERVICE --effect NAME [VALUES] [--press ID]... [--time SECONDS]
  fxhost render   SERVICE --effect NAME [VALUES] [--press ID]... (--input FILE | --size WxH) --output FILE.png|FILE.exr
                  [--tile N] [--threads N] [--time SECONDS] [--format RGhA|RGfA|BGRA] [--device cpu|opencl]
  fxhost show     SERVICE --effect NAME [VALUES] [--press ID]... [--screenshot FOLDER]
SERVICE is --library PATH or --plugin IDENTIFIER-OR-NAME (from the plug-in registry;
"com.quorinpro.fxplug.service" when neither is given). VALUES are --set KEY=VALUE and --parameters FILE.json;
a KEY is a parameter's id or name.
Host interfaces can be left out with --without timing|actions|setting|retrieval|creation; --in-point SECONDS
places the effect's input on the timeline. --run keeps the instance open that long, running the
effect's own work and asking it for a state every 100 ms as an editor does while it plays, before
the parameters are printed.
)";

// Exit codes: 64, the EX_USAGE of sysexits.h, for a wrong command line; 1 when the host side
// fails; 2 when the effect refuses a state or a render.
constexpr int kUsageFailure = 64;
// Where the uniform block of the service's states keeps its mode word: after three matrices of 12
// floats, the luma weights and the exposure.
constexpr size_t kModeWordOffset = (3 * 12 + 4 + 1) * 4;
constexpr int kHostFailure = 1;
constexpr int kEffectFailure = 2;

// The command and its options, stored under their names without the leading dashes. A multimap,
// because options such as --set may be given several times.
struct Arguments {
    std::string command;
    std::multimap<std::string, std::string> options;

    std::optional<std::string> one(const std::string& name) const
    {
        // For options meant to be given once: with several equal keys, find does not promise which
        // one it returns. Use all() where repeats count.
        const auto it = options.find(name);
        return it == options.end() ? std::nullopt : std::optional(it->second);
    }
    std::vector<std::string> all(const std::string& name) const
    {
        std::vector<std::string> values;
        // Equal keys keep the order in which they were inserted, so values come back in
        // command-line order and a later --set of the same key is applied last.
        for (auto [it, end] = options.equal_range(name); it != end; ++it)
            values.push_back(it->second);
        return values;
    }
};

Arguments parse(int argc, char** argv)
{
    if (argc < 2)
        throw std::invalid_argument("no command");
    Arguments arguments{argv[1], {}};
    // Options are read in pairs, so there are no flags without a value: "--set gain=2" is stored
    // as "set" with "gain=2". A word without dashes where an option is due, or an option at the
    // very end, is refused. Names are not checked here.
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option.rfind("--", 0) != 0 || i + 1 >= argc)
            throw std::invalid_argument("\"" + option + "\" needs a value");
        arguments.options.emplace(option.substr(2), argv[++i]);
    }
    return arguments;
}

template<class T> T integer(const std::string& text, const char* what)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12px" is refused after its digits. A number too large
    // for T and a minus sign for an unsigned T are refused too, as are leading spaces and a plus
    // sign.
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(std::string(what) + " \"" + text + "\" is not a whole number");
    return value;
}

double seconds(const std::string& text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan" as numbers, which is why the value must be finite as
    // well.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        throw std::invalid_argument("the time \"" + text + "\" is not a number");
    return value;
}

std::filesystem::path serviceLibrary(const Arguments& arguments)
{
    // A direct path wins over --plugin and leaves the registry unread.
    if (const auto library = arguments.one("library"))
        return *library;
    const std::string wanted = arguments.one("plugin").value_or("com.quorinpro.fxplug.service");
    std::vector<std::string> problems;
    const auto record = plugin_registry::find(wanted, &problems);
    // Skipped records are reported even when the wanted one was found, and they do not stop the
    // search result from being used.
    for (const std::string& problem : problems)
        std::cerr << "fxhost: skipped a plug-in record: " << problem << "\n";
    if (!record)
        throw HostError("No plug-in \"" + wanted + "\" is registered in " + plugin_registry::folder().string());
    return record->library;
}

HostOptions hostOptions(const Arguments& arguments)
{
    HostOptions options;
    for (const std::string& left : arguments.all("without")) {
        // Picks the switch that belongs to the word, so one check below covers the unknown words
        // and one assignment clears the chosen switch. "--without timing --without actions" clears
        // two.
        bool* flag = left == "timing" ? &options.timing
            : left == "actions"       ? &options.actions
            : left == "setting"       ? &options.setting
            : left == "retrieval"     ? &options.retrieval
            : left == "creation"      ? &options.creation
                                      : nullptr;
        if (!flag)
            throw std::invalid_argument("no host interface \"" + left + "\" to leave out");
        *flag = false;
    }
    if (const auto inPoint = arguments.one("in-point"))
        options.inPointSeconds = seconds(*inPoint);
    return options;
}

// The instance with the user's values in place, added to its document and its buttons pressed.
std::unique_ptr<EffectInstance> instance(const ServiceLibrary& library, const Arguments& arguments,
                                         FxRemoteWindowAPI_v4* windows)
{
    const auto effect = arguments.one("effect");
    if (!effect)
        throw std::invalid_argument("--effect is missing");
    // The effect class lives in the library, so the library must outlive the returned instance.
    // Callers get this by declaring the library first, as locals are destroyed in reverse order.
    auto made = std::make_unique<EffectInstance>(library.effect(*effect), hostOptions(arguments), windows);
    // Files go first, so a --set overrides the same key from a file, wherever the two stand on the
    // command line.
    for (const std::string& file : arguments.all("parameters"))
        applyFile(made->parameters(), file);
    for (const std::string& assignment : arguments.all("set"))
        applyAssignment(made->parameters(), assignment);
    // The values are in place before the effect is told of its document, and buttons are pressed
    // only afterwards, so an action starts from the user's values.
    made->addedToDocument();
    // Buttons are given by numeric id only, not by name, and pressed in command-line order; the
    // first that is not a push button ends the command.
    for (const std::string& button : arguments.all("press"))
        if (!made->press(integer<uint32_t>(button, "the button")))
            throw HostError("parameter " + button + " is not a push button");
    return made;
}

int list(const Arguments& arguments)
{
    const ServiceLibrary library(serviceLibrary(arguments));
    const FxPrincipal& principal = library.principal();
    // Identifier and version may be null, and streaming a null char pointer is undefined, hence
    // the question marks.
    std::cout << (principal.bundleIdentifier ? principal.bundleIdentifier : "?") << " "
              << (principal.bundleVersion ? principal.bundleVersion : "?") << ", " << principal.effectCount
              << " effects\n";
    for (const FxEffectClass& effect : library.effects())
        std::cout << effect.className << "\t" << effect.displayName << "\t" << effect.group << "\t" << effect.uniqueID
                  << "\n";
    return 0;
}

int registerService(const Arguments& arguments)
{
    const auto path = arguments.one("library");
    if (!path)
        throw std::invalid_argument("--library is missing");
    // The record is read later from other working directories, where a relative path would lead
    // elsewhere.
    const std::filesystem::path library = std::filesystem::absolute(*path);
    // Loading comes before writing, so a library that fails the checks of ServiceLibrary throws
    // here and leaves no record.
    const ServiceLibrary loaded(library);
    const FxPrincipal& principal = loaded.principal();
    PluginRecord record;
    record.identifier = principal.bundleIdentifier ? principal.bundleIdentifier : "";
    // Without --name the record is listed under its bundle identifier.
    record.name = arguments.one("name").value_or(record.identifier);
    record.version = principal.bundleVersion ? principal.bundleVersion : "?";
    record.library = library;
    for (const FxEffectClass& effect : loaded.effects())
        record.effectIDs.emplace_back(effect.uniqueID);
    plugin_registry::write(record);
    std::cout << plugin_registry::recordFile(record.identifier).string() << "\n";
    return 0;
}

constexpr int kStateIntervalMs = 100;

// The instance's states for a while, with the event loop running in between; the effect's
// refusals are reported once each.
void runFor(QCoreApplication& app, EffectInstance& made, double seconds)
{
    QTimer states;
    std::set<std::string> reported;
    // Runs on the thread of the event loop, between the effect's own events, and always asks for
    // the state at time zero. A run of 2 seconds asks about 20 times.
    QObject::connect(&states, &QTimer::timeout, [&] {
        const HostCallScope call;
        FxPluginState state;
        FxError error;
        if (!made.effect().pluginState(state, FxTime::zero(), FxQuality::high, &error) &&
            reported.insert(describe(error)).second)
            std::cerr << "fxhost: the effect gave no state: " << describe(error) << "\n";
    });
    states.start(kStateIntervalMs);
    // Ends only the event loop below, not the program; the state timer stops when it goes out of
    // scope at the end of this function.
    QTimer::singleShot(int(seconds * 1000), &app, &QCoreApplication::quit);
    app.exec();
}

int params(QCoreApplication& app, const Arguments& arguments)
{
    const ServiceLibrary library(serviceLibrary(arguments));
    // No remote window interface is passed here, unlike in show.
    const auto made = instance(library, arguments, nullptr);
    if (const auto run = arguments.one("run"))
        runFor(app, *made, seconds(*run));
    // Printed after the run, so values changed by the effect's own work during it are included.
    std::cout << describe(made->parameters()).dump(2) << "\n";
    return 0;
}

// The state of one frame: its size and mode word, or the effect's error.
int state(const Arguments& arguments)
{
    const ServiceLibrary library(serviceLibrary(arguments));
    const auto made = instance(library, arguments, nullptr);
    const double at = arguments.one("time") ? seconds(*arguments.one("time")) : 0.0;
    FxPluginState bytes;
    FxError error;
    bool ok = false;
    {
        // The scope covers just the call into the effect and ends before the answer is written.
        const HostCallScope call;
        ok = made->effect().pluginState(bytes, FxTime::fromSeconds(at), FxQuality::high, &error);
    }
    nlohmann::json out;
    if (!ok) {
        // The refusal goes to standard output as JSON like a success, so a script reads one stream
        // and tells the two apart by the "error" key or the exit code.
        out["error"] = {{"code", error.code}, {"domain", error.domain}, {"description", error.localizedDescription}};
        std::cout << out.dump(2) << "\n";
        return kEffectFailure;
    }
    out["bytes"] = bytes.size();
    // The offset is (36 + 4 + 1) * 4 = 164, so the word fills bytes 164 to 167 and the state needs
    // at least 168. A shorter state is no error; its output just has no "mode".
    if (bytes.size() >= kModeWordOffset + 4) {
        uint32_t mode = 0;
        // Copied bytewise, because the state is a plain byte buffer and reading it through a
        // uint32_t pointer would assume alignment and type.
        std::memcpy(&mode, bytes.data() + kModeWordOffset, sizeof mode);
        out["mode"] = mode;
    }
    std::cout << out.dump(2) << "\n";
    return 0;
}

uint32_t pixelFormat(const std::string& name)
{
    // The names must match exactly, including upper and lower case.
    if (name == "RGhA")
        return kFxPixelFormat_RGBAh;
    if (name == "RGfA")
        return kFxPixelFormat_RGBAf;
    if (name == "BGRA")
        return kFxPixelFormat_BGRA8;
    throw std::invalid_argument("no pixel format \"" + name + "\"");
}

Frame inputFrame(const Arguments& arguments)
{
    // A file wins over --size. Without either, a generated picture of 1920x1080 is used.
    if (const auto file = arguments.one("input"))
        return readImage(*file);
    const std::string size = arguments.one("size").value_or("1920x1080");
    const size_t x = size.find('x');
    if (x == std::string::npos)
        throw std::invalid_argument("the size \"" + size + "\" is not WxH");
    // Split at the first x: "640x480" gives 640 and 480, while "640x480x2" leaves "480x2" as the
    // height, which integer refuses.
    const int32_t width = integer<int32_t>(size.substr(0, x), "the width");
    const int32_t height = integer<int32_t>(size.substr(x + 1), "the height");
    // Checked before the frame is made, since the size decides how much memory it takes.
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        throw std::invalid_argument("the size \"" + size + "\" is outside 1x1...16384x16384");
    return ramp(width, height);
}

int render(const Arguments& arguments)
{
    const auto output = arguments.one("output");
    if (!output)
        throw std::invalid_argument("--output is missing");
    // Options not given keep the defaults of RenderOptions. The tile width is not offered here, so
    // tiles are square apart from those clipped at the edges.
    RenderOptions options;
    if (const auto tile = arguments.one("tile"))
        options.tileSize = integer<int32_t>(*tile, "the tile size");
    if (const auto threads = arguments.one("threads"))
        options.threads = integer<unsigned>(*threads, "the thread count");
    if (const auto time = arguments.one("time"))
        options.seconds = seconds(*time);
    if (const auto format = arguments.one("format"))
        options.pixelFormat = pixelFormat(*format);
    if (const auto device = arguments.one("device"))
        options.deviceRegistryID = *device == "opencl" ? kFxDevice_OpenCL : kFxDevice_CPU;
    // Read before the library is loaded, so a wrong size or an unreadable input is reported
    // without starting the plug-in.
    const Frame input = inputFrame(arguments);

    const ServiceLibrary library(serviceLibrary(arguments));
    const auto made = instance(library, arguments, nullptr);
    const RenderResult result = renderFrame(made->effect(), input, options);
    // A tile size below 1 also ends here, as renderFrame reports it as a failure instead of
    // throwing. No output file is written then.
    if (!result.ok()) {
        std::cerr << "fxhost: " << result.failure << "\n";
        return kEffectFailure;
    }
    writeImage(result.output, *output);
    std::cout << "rendered " << result.tiles << " tiles on " << result.threadsUsed << " threads from a state of "
              << result.stateBytes << " bytes into " << *output << "\n";
    return 0;
}

int show(QApplication& app, const Arguments& arguments)
{
    const ServiceLibrary library(serviceLibrary(arguments));
    // Declared between the library and the instance, so the instance, which is given its address,
    // is destroyed before it.
    HostRemoteWindows windows;
    const auto made = instance(library, arguments, &windows);
    QWidget* inspector = makeInspector(*made);
    inspector->show();

    // The timer fires inside exec below, after this block has ended, so the lambda keeps its own
    // copy of the folder. What it takes by reference are locals of this function, which are still
    // alive then.
    if (const auto folder = arguments.one("screenshot")) {
        // Pictures of every window once the effect's replies have arrived, then quit.
        QTimer::singleShot(300, &app, [&, folder = *folder] {
            std::filesystem::create_directories(folder);
            inspector->grab().save(QString::fromStdString(folder + "/inspector.png"));
            // Remote windows are numbered from 1 in the order of the list: remote-1.png,
            // remote-2.png. The count printed below adds one for the inspector.
            int n = 0;
            for (QWidget* window : windows.windows())
                window->grab().save(QString::fromStdString(folder + "/remote-" + std::to_string(++n) + ".png"));
            std::cout << "windows: " << 1 + n << "\n";
            app.quit();
        });
    }
    const int status = app.exec();
    // Deleted here while the instance, the library and the application still exist; those go only
    // after the return.
    for (QWidget* window : windows.windows())
        delete window;
    return status;
}

int run(int argc, char** argv)
{
    // Parsed before Qt sees the arguments, because the application object removes the options it
    // recognises from argv.
    const Arguments arguments = parse(argc, argv);
    const bool windows = arguments.command == "show";
    // Widgets need a QApplication, which needs a display. The other commands make do with the core
    // application and so also run on a machine without one.
    const std::unique_ptr<QCoreApplication> app =
        windows ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    std::string busError;
    // Failing to claim the name is only a warning; the command goes on.
    if (!platform::notify::claimHostEditorName(busError))
        std::cerr << "fxhost: " << busError << "\n";
    if (windows)
        return show(static_cast<QApplication&>(*app), arguments);
    if (arguments.command == "list")
        return list(arguments);
    if (arguments.command == "register")
        return registerService(arguments);
    if (arguments.command == "params")
        return params(*app, arguments);
    if (arguments.command == "state")
        return state(arguments);
    if (arguments.command == "render")
        return render(arguments);
    throw std::invalid_argument("no command \"" + arguments.command + "\"");
}

} // namespace

int main(int argc, char** argv)
{
    try {
        // Everything the command owns is destroyed before a handler runs, so messages come after
        // the plug-in has been unloaded.
        return run(argc, argv);
    } catch (const std::invalid_argument& usage) {
        std::cerr << "fxhost: " << usage.what() << "\n" << kUsage;
        return kUsageFailure;
    } catch (const std::exception& failure) {
        std::cerr << "fxhost: " << failure.what() << "\n";
        return kHostFailure;
    }
}
