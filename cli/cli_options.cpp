/*
 * Turns argv into a filled CliOptions or an exit status. makeCommandLine binds the parser to one
 * CliOptions by reference, so that object must outlive the parser, and the callbacks write into it
 * during parse. Settings are held as texts under their row keys, with the keys given on the
 * command line noted beside them, and the accessors read those texts back. For convert,
 * parseCommandLine then runs the settings file step and the panel step, in that order.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "cli/cli_docs.h"
#include "cli/cli_panel.h"
#include "cli/cli_settings_file.h"
#include "core/nearest_name.h"
#include "core/settings_schema.h"
#include "core/settings_text.h"
#include "types/ascii_case.h"

// Null means that no text is stored for the key, which is not the same as a stored empty text.
const std::string* CliOptions::setting(const std::string& key) const {
    const auto found = settings.find(key);
    return found == settings.end() ? nullptr : &found->second;
}

const std::string& CliOptions::text(const std::string& key) const {
    // Static, so that the returned reference is still valid after the call when the key is absent.
    static const std::string none;
    const std::string* value = setting(key);
    return value ? *value : none;
}

// Returns a copy, because a reference to a temporary passed as otherwise would dangle. A stored
// empty text is returned as it is and does not fall back.
std::string CliOptions::text(const std::string& key, const std::string& otherwise) const {
    const std::string* value = setting(key);
    return value ? *value : otherwise;
}

// A given key counts even at its default value. Any other stored text counts only when it differs
// from the text the row yields for default settings, and a key with no text does not count.
bool CliOptions::asks(const std::string& key) const {
    if (gave(key)) return true;
    const std::string* value = setting(key);
    return value && *value != settingRow(key).get(WindowSettings{});
}

// An absent and an empty format both give nullopt. Case is folded, so "BIN" and "bin" compare
// equal for the caller.
std::optional<std::string> CliOptions::format() const {
    const std::string type = text("format");
    if (type.empty()) return std::nullopt;
    return lowerAscii(type);
}

namespace {

// "; did you mean --size?" for the first option on the command line that the
// command does not know, when a known one is near it; empty otherwise.
std::string nearestOptionHint(const CLI::App& app, int argc, const char* const* argv) {
    if (argc < 2) return {};
    const CLI::App* command = nullptr;
    for (const CLI::App* sub : app.get_subcommands({}))
        if (sub->get_name() == argv[1]) command = sub;
    // Only a command in the first argument is recognised; without one there is no option list to
    // compare with.
    if (!command) return {};
    std::vector<std::string> known;
    for (const CLI::Option* option : command->get_options())
        for (const std::string& name : option->get_lnames()) known.push_back("--" + name);
    for (int i = 2; i < argc; ++i) {
        std::string given = argv[i];
        // Short options and plain values are passed over, as only long names were collected.
        if (given.rfind("--", 0) != 0) continue;
        // Cuts an attached value, so --sise=3 is compared as --sise. Without "=" find gives npos
        // and the whole word stays.
        given = given.substr(0, given.find('='));
        if (std::find(known.begin(), known.end(), given) != known.end()) continue;
        const std::string best = nearestName(given, known);
        // The first unknown option decides, even if nothing is near it; later ones are not looked
        // at.
        return best.empty() ? std::string() : "; did you mean " + best + "?";
    }
    // Each long option was known, so the parse failed for another reason, such as a refused value,
    // and gets no hint.
    return {};
}

// The option's name as refusals say it: "--output" of "-o,--output".
std::string optionName(const char* names) {
    // Takes what follows the last comma, so a row must put its long name last. A single name is
    // returned whole.
    const std::string all = names;
    const size_t comma = all.rfind(',');
    return comma == std::string::npos ? all : all.substr(comma + 1);
}

// Every setting whose row says how glyphex-cli takes it, as that row says:
// its option, help and check. A value is refused at once, as a settings file
// would refuse it; what it stands for is kept as the rows' texts.
void addSettingOptions(CLI::App& convert, CliOptions& o) {
    // The callbacks keep references to the row and to o and run only when the app parses, so the
    // schema and o must both still exist then.
    for (const SettingRow& row : settingsSchema()) {
        const SettingCli& cli = row.cli;
        if (row.kind == SettingKind::Flag) {
            // Builds the callback for either direction of a flag: the on option stores "1", the
            // off option "0", and both mark the key as given.
            const auto setTo = [&o, &row](const char* value) {
                return [&o, &row, value] {
                    o.settings[row.key] = value;
                    o.given.insert(row.key);
                };
            };
            if (cli.option) convert.add_flag_callback(cli.option, setTo("1"), cliHelp(row));
            // offHelp may be null, and a std::string must not be built from a null pointer.
            if (cli.off) convert.add_flag_callback(cli.off, setTo("0"), cli.offHelp ? cli.offHelp : "");
            continue;
        }
        if (!cli.option) continue;
        const std::string name = optionName(cli.option);
        CLI::Option* option = convert.add_option_function<std::string>(
            cli.option,
            [&o, &row, name](const std::string& given) {
                // Starts with the text under the row's own key; split may then change it or spread
                // it over other keys, and each resulting text is checked below.
                SettingTexts texts = {{row.key, given}};
                if (row.cli.split)
                    if (const SettingRefusal refusal = row.cli.split(given, texts))
                        throw CLI::ValidationError(name, *refusal);
                // The scratch settings exist only to let each row's set refuse a bad text; what is
                // kept is the text. If a later text is refused, the earlier ones are already
                // stored, but the exception ends the parse and parseCommandLine returns no
                // options.
                WindowSettings scratch;
                for (const auto& [key, text] : texts) {
                    if (const SettingRefusal refusal = settingRow(key).set(scratch, text))
                        throw CLI::ValidationError(name, *refusal);
                    o.settings[key] = text;
                    o.given.insert(key);
                }
            },
            cliHelp(row));
        if (cli.typeName) option->type_name(cli.typeName);
        // This feeds only the man page and the completion. The value itself is checked by the
        // row's set in the callback.
        if (row.kind == SettingKind::Enum) offerValues(option, row.names());
    }
}

void addConvertOptions(CLI::App& convert, CliOptions& o) {
    addSettingOptions(convert, o);
    // The two names appear twice on purpose: IsMember enforces them and offerValues documents
    // them, so a change must be made in both lists.
    offerValues(convert
                    .add_option("--decoder", o.capture,
                                "ffmpeg (FFmpeg's libraries directly, default) or opencv "
                                "(OpenCV's video capture), which write the same bytes")
                    ->check(CLI::IsMember({"ffmpeg", "opencv"})),
                {"ffmpeg", "opencv"});
    convert.add_flag("--force", o.force,
                     "with --append: append to any file; replace files beside the output that "
                     "Glyphex did not write (a player's folder, a stream's decoder); replace or "
                     "append to an output that a --settings file names out of its own folder");
    convert.add_flag("--strict", o.strict,
                     "exit 3 when the source ends before the frames its header promised");
    convert.add_flag("-q,--quiet", o.quiet, "print nothing but errors, FFmpeg's included");
    convert.add_flag("-v,--verbose", o.verbose, "also print FFmpeg's warnings and notes");
    addPanelConvertOptions(convert, o);
    addSettingsFileOptions(convert, o);
}

}  // namespace

std::unique_ptr<CLI::App> makeCommandLine(CliOptions& o) {
    auto app = std::make_unique<CLI::App>(
        "Glyphex: turns video clips and pictures into LCD picture data.", "glyphex-cli");
    app->set_version_flag("--version", std::string("glyphex-cli ") + GLYPHEX_VERSION);
    // Exactly one subcommand is required. parseCommandLine relies on this when it takes Probe as
    // the case left over.
    app->require_subcommand(1);
    CLI::App* convert = app->add_subcommand("convert", "convert SOURCE into LCD data");
    addConvertOptions(*convert, o);
    CLI::App* probe = app->add_subcommand("probe", "print what the window would read of SOURCE");
    probe->add_option("SOURCE", o.probeSource, "source video or picture")->required();
    probe->add_flag("--json", o.json, "print one JSON object; unknown figures are null");
    app->add_subcommand("presets", "list the panel presets with their modulo rules");
    addViewCommand(*app, o.view);
    addUnpackCommand(*app, o.unpack);
    return app;
}

ParseOutcome parseCommandLine(int argc, const char* const* argv) {
    // Declared before the parser so that it is destroyed after it, since the options hold
    // references to its fields.
    CliOptions o;
    const std::unique_ptr<CLI::App> made = makeCommandLine(o);
    CLI::App& app = *made;
    CLI::App* convert = app.get_subcommand("convert");
    CLI::App* presets = app.get_subcommand("presets");
    CLI::App* view = app.get_subcommand("view");
    CLI::App* unpack = app.get_subcommand("unpack");

    // CLI11 would call it an extra argument; a mistyped command is named as one.
    if (argc > 1 && argv[1][0] != '-') {
        // Runs before the parse. An empty first argument lands here too and is reported as an
        // unknown command.
        std::string names;
        bool known = false;
        for (const CLI::App* command : app.get_subcommands({})) {
            known = known || command->get_name() == argv[1];
            names += (names.empty() ? "" : ", ") + command->get_name();
        }
        if (!known) {
            std::fprintf(stderr, "glyphex-cli: unknown command \"%s\"; the commands are %s\n",
                         argv[1], names.c_str());
            return {std::nullopt, 2};
        }
    }
    // Help and version requests are thrown as exceptions derived from ParseError, so they must be
    // caught first. app.exit prints their text and gives 0, while real errors end with 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return {std::nullopt, app.exit(e)};
    } catch (const CLI::CallForAllHelp& e) {
        return {std::nullopt, app.exit(e)};
    } catch (const CLI::CallForVersion& e) {
        return {std::nullopt, app.exit(e)};
    } catch (const CLI::ParseError& e) {
        const std::string suggestion = nearestOptionHint(app, argc, argv);
        std::fprintf(stderr, "glyphex-cli: %s%s\n", e.what(), suggestion.c_str());
        return {std::nullopt, 2};
    }
    if (o.quiet && o.verbose) {
        std::fprintf(stderr, "glyphex-cli: --quiet and --verbose exclude each other\n");
        return {std::nullopt, 2};
    }
    o.command = convert->parsed()   ? CliOptions::Command::Convert
                : presets->parsed() ? CliOptions::Command::Presets
                : view->parsed()    ? CliOptions::Command::View
                : unpack->parsed()  ? CliOptions::Command::Unpack
                                    : CliOptions::Command::Probe;
    if (convert->parsed()) {
        // An empty string means success. The panel step runs only if the settings file step
        // succeeded, so the first error is the one printed.
        std::string error = applySettingsFileOptions(o);
        if (error.empty()) error = finishPanelOptions(o);
        if (!error.empty()) {
            std::fprintf(stderr, "glyphex-cli: %s\n", error.c_str());
            return {std::nullopt, 2};
        }
    }
    // Options together with 0 mean that the command is to run. --help also yields 0 but without
    // options, so a caller must test the options and not the status.
    return {o, 0};
}
