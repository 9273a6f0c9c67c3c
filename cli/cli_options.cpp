#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <regex>
#include <tuple>

#include "cli/cli_panel.h"
#include "cli/cli_settings_file.h"
#include "cli/cli_time.h"
#include "core/nearest_name.h"
#include "core/setting_specs.h"
#include "core/settings_schema.h"
#include "core/settings_text.h"
#include "imaging/binarise.h"
#include "types/ascii_case.h"

namespace {

// "WxH" with both sides whole numbers.
bool parseSize(const std::string& text, unsigned& width, unsigned& height) {
    static const std::regex form(R"((\d{1,9})[xX](\d{1,9}))");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return false;
    width = static_cast<unsigned>(std::stoul(m[1]));
    height = static_cast<unsigned>(std::stoul(m[2]));
    return true;
}

// An option's help, from its row of the settings table: what it is, its
// values or range, and the command line's default.
std::string help(const char* key, const std::string& more = {}) {
    const SettingRow& row = *findSetting(key);
    std::string text = row.help;
    if (row.kind == SettingKind::Enum) {
        text += ": ";
        for (size_t i = 0; i < row.names.size(); ++i)
            text += (i == 0 ? "" : ", ") + std::string(row.names[i]);
    } else if (row.kind == SettingKind::Number && row.spec) {
        const SettingSpec& spec = *row.spec;
        text += "; " + rangeText(spec) + ", default " + shortestText(spec.cliDefault);
    }
    return more.empty() ? text : text + "; " + more;
}

// An enum option's values, from its row.
std::vector<std::string> namesOf(const char* key) {
    const SettingRow& row = *findSetting(key);
    return {row.names.begin(), row.names.end()};
}

// "; did you mean --size?" for the first option on the command line that the
// command does not know, when a known one is near it; empty otherwise.
std::string nearestOptionHint(const CLI::App& app, int argc, const char* const* argv) {
    if (argc < 2) return {};
    const CLI::App* command = nullptr;
    for (const CLI::App* sub : app.get_subcommands({}))
        if (sub->get_name() == argv[1]) command = sub;
    if (!command) return {};
    std::vector<std::string> known;
    for (const CLI::Option* option : command->get_options())
        for (const std::string& name : option->get_lnames()) known.push_back("--" + name);
    for (int i = 2; i < argc; ++i) {
        std::string given = argv[i];
        if (given.rfind("--", 0) != 0) continue;
        given = given.substr(0, given.find('='));
        if (std::find(known.begin(), known.end(), given) != known.end()) continue;
        const std::string best = nearestName(given, known);
        return best.empty() ? std::string() : "; did you mean " + best + "?";
    }
    return {};
}

// The settings whose rows say how the command line takes them: --KEY VALUE
// (--KEY for a flag), refused at once as the settings file would refuse it.
void addRowOptions(CLI::App& convert, CliOptions& o) {
    const WindowSettings defaults;
    for (const SettingRow& row : settingsSchema()) {
        if (row.cli != CliForm::ByRow) continue;
        const std::string name = std::string("--") + row.key;
        if (row.kind == SettingKind::Flag) {
            convert.add_flag_callback(
                name, [&o, key = row.key] { o.rowSettings[key] = "1"; }, help(row.key));
            continue;
        }
        // A number's help states its range and default already.
        const std::string more =
            row.kind == SettingKind::Number ? std::string() : "default " + row.get(defaults);
        std::string typeName = row.key;
        for (char& c : typeName) c = c == '-' ? '_' : static_cast<char>(std::toupper(c));
        convert
            .add_option_function<std::string>(
                name,
                [&o, &row, name](const std::string& text) {
                    WindowSettings scratch;
                    if (const auto refusal = row.set(scratch, text))
                        throw CLI::ValidationError(name, *refusal);
                    o.rowSettings[row.key] = text;
                },
                help(row.key, more))
            ->type_name(typeName);
    }
}

void addConvertOptions(CLI::App& convert, CliOptions& o) {
    // Required, but a --settings file may name them.
    convert.add_option("SOURCE", o.source, "source video or picture");
    convert.add_option("-o,--output", o.output, findSetting("output")->help);
    convert
        .add_option_function<std::string>(
            "--size",
            [&o](const std::string& text) {
                if (!parseSize(text, o.width, o.height))
                    throw CLI::ValidationError("--size", "expects WxH, such as 128x64");
                const SettingSpec& w = settingSpec(Setting::OutWidth);
                const SettingSpec& h = settingSpec(Setting::OutHeight);
                if (!withinSpec(w, o.width) || !withinSpec(h, o.height))
                    throw CLI::ValidationError("--size", "must lie within " + rangeText(w) + " x " +
                                                             rangeText(h) + ", got " + text);
            },
            "output size in pixels, WxH (" + rangeText(settingSpec(Setting::OutWidth)) + " x " +
                rangeText(settingSpec(Setting::OutHeight)) + ", default " +
                shortestText(settingSpec(Setting::OutWidth).cliDefault) + "x" +
                shortestText(settingSpec(Setting::OutHeight).cliDefault) + ")")
        ->type_name("WxH");
    convert.add_option("--rate", o.rate, help("rate"))->type_name("FPS");
    convert
        .add_option("--source-rate", o.sourceRate,
                    std::string(findSetting("source-rate")->help) +
                        "; 0.01..600, default: the "
                        "probed rate")
        ->type_name("FPS");
    for (const auto& [name, value, what] :
         {std::tuple{"--start", &o.start, "start"}, std::tuple{"--end", &o.end, "end"}}) {
        convert
            .add_option_function<std::string>(
                name,
                [name, value](const std::string& text) {
                    *value = parseTimeText(text);
                    if (!*value)
                        throw CLI::ValidationError(
                            name,
                            "expects seconds or [HH:]MM:SS[.mmm], such as 1.5 or 00:01:02.5, "
                            "got " +
                                text);
                },
                std::string(what) + " of the time range: seconds or [HH:]MM:SS[.mmm]")
            ->type_name("TIME");
    }
    convert
        .add_option_function<std::string>(
            "--crop",
            [&o](const std::string& text) {
                std::vector<long long> c;
                size_t at = 0;
                for (;;) {
                    const size_t comma = text.find(',', at);
                    const std::string part = text.substr(at, comma - at);
                    char* end = nullptr;
                    const long long v = std::strtoll(part.c_str(), &end, 10);
                    if (part.empty() || *end != '\0')
                        throw CLI::ValidationError("--crop", "expects X,Y,W,H, got " + text);
                    c.push_back(v);
                    if (comma == std::string::npos) break;
                    at = comma + 1;
                }
                if (c.size() != 4)
                    throw CLI::ValidationError("--crop", "expects X,Y,W,H, got " + text);
                o.crop = c;
            },
            "crop rectangle in source pixels")
        ->type_name("X,Y,W,H");
    convert.add_option("--algorithm", o.algorithm, help("algorithm", "default four-direction"))
        ->check(CLI::IsMember(namesOf("algorithm")));
    convert
        .add_option("--gray", o.gray,
                    "gray level (0.01..16 for the diffusions, 0.02..32 for multi-threshold; "
                    "default 16 or 4)")
        ->type_name("G");
    convert.add_option("--threshold", o.threshold, help("threshold"))->type_name("T");
    convert.add_flag_callback(
        "--invert", [&o] { o.invert = true; }, help("invert"));
    convert.add_flag_callback(
        "--no-invert", [&o] { o.invert = false; }, "do not invert, also with a --preset");
    addRowOptions(convert, o);
    convert
        .add_option("--decoder", o.decoder,
                    "ffmpeg (FFmpeg's libraries directly, default) or opencv (OpenCV's video "
                    "capture), which write the same bytes")
        ->check(CLI::IsMember({"ffmpeg", "opencv"}));
    convert.add_option("--rule", o.rule, help("rule", "default MHBH-LURD-L-N"))->type_name("CODE");
    convert.add_option("--format", o.format, help("format"))
        ->check(CLI::IsMember(namesOf("format"), CLI::ignore_case));
    convert.add_flag("--append", o.append,
                     "append to OUTPUT; it must be a C array or whole raw frames of this size "
                     "and rule");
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

ParseOutcome parseCommandLine(int argc, const char* const* argv) {
    CliOptions o;
    CLI::App app{"Glyphex: turns video clips and pictures into LCD picture data.", "glyphex-cli"};
    app.set_version_flag("--version", std::string("glyphex-cli ") + GLYPHEX_VERSION);
    app.require_subcommand(1);
    CLI::App* convert = app.add_subcommand("convert", "convert SOURCE into LCD data");
    addConvertOptions(*convert, o);
    CLI::App* probe = app.add_subcommand("probe", "print what the window would read of SOURCE");
    probe->add_option("SOURCE", o.source, "source video or picture")->required();
    probe->add_flag("--json", o.json, "print one JSON object; unknown figures are null");
    CLI::App* presets =
        app.add_subcommand("presets", "list the panel presets with their modulo rules");
    CLI::App* view = addViewCommand(app, o.view);
    CLI::App* unpack = addUnpackCommand(app, o.unpack);

    // CLI11 would call it an extra argument; a mistyped command is named as one.
    if (argc > 1 && argv[1][0] != '-') {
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
        std::string error = applySettingsFileOptions(*convert, o);
        if (error.empty()) error = finishPanelOptions(*convert, o);
        if (!error.empty()) {
            std::fprintf(stderr, "glyphex-cli: %s\n", error.c_str());
            return {std::nullopt, 2};
        }
    }
    if (o.format) o.format = lowerAscii(*o.format);
    return {o, 0};
}
