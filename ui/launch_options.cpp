/*
 * Turns the command line into either an exit code or the choices the window starts with. Both
 * functions work on the full argument list, program name first. The early check looks for a help
 * or version request and, if the line parses, hands it to the full reader, which prints the answer
 * and sets the exit code. An empty exit code means the window should start; 0 means the request
 * was answered on stdout, 2 that the line was refused on stderr.
 */
#include "ui/launch_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

std::optional<int> answerWithoutWindow(const QStringList& arguments) {
    static const QStringList kAnswers{"-h", "--help", "--help-all", "-v", "--version", "-?"};
    for (const QString& a : arguments.mid(1)) {
        // What follows "--" is positional, so "glyphex -- -h" names a file called -h and asks for
        // no help.
        if (a == QLatin1String("--")) break;
        if (kAnswers.contains(a)) {
            // Other mistakes, and Qt's own options, wait for the window's reading.
            QCommandLineParser trial;
            trial.addHelpOption();
            trial.addVersionOption();
            // These must match the options the full reader declares: one missing here would fail
            // the trial, and a help request beside it would go unanswered at this stage.
            trial.addOption({QStringLiteral("fresh"), QString()});
            trial.addOption({QStringLiteral("lang"), QString(), QStringLiteral("en|zh")});
            if (!trial.parse(arguments)) return std::nullopt;
            return readLaunchOptions(arguments).exitCode;
        }
    }
    return std::nullopt;
}

LaunchOptions readLaunchOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Glyphex: turns video clips and pictures into LCD picture data."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption fresh(
        QStringLiteral("fresh"),
        QStringLiteral("start with the default settings and do not keep this session's"));
    parser.addOption(fresh);
    const QCommandLineOption lang(QStringLiteral("lang"),
                                  QStringLiteral("the window's language, en or zh (default: the "
                                                 "user's language; English unless it is Chinese)"),
                                  QStringLiteral("en|zh"));
    parser.addOption(lang);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("a video or picture to open as the source"),
                                 QStringLiteral("[FILE]"));
    // The checks below run in order and the first that applies decides: "--help a b" prints the
    // help and gives 0, although two files alone give 2.
    LaunchOptions launch;
    // parse() rather than process(): process() would end the program itself.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "glyphex: %s\n", qPrintable(parser.errorText()));
        launch.exitCode = 2;
        return launch;
    }
    // --help-all is Qt's own, added with --help; it lists the same here.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        launch.exitCode = 0;
        return launch;
    }
    if (parser.isSet(version)) {
        std::printf("glyphex %s\n", GLYPHEX_VERSION);
        launch.exitCode = 0;
        return launch;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "glyphex: one FILE at most, got %lld\n",
                     static_cast<long long>(files.size()));
        launch.exitCode = 2;
        return launch;
    }
    launch.fresh = parser.isSet(fresh);
    if (parser.isSet(lang)) {
        // Empty for a name it does not know, which refuses the whole line rather than falling back
        // to the default language.
        const auto language = uiLanguageNamed(parser.value(lang));
        if (!language) {
            std::fprintf(stderr, "glyphex: --lang takes en or zh, got '%s'\n",
                         qPrintable(parser.value(lang)));
            launch.exitCode = 2;
            return launch;
        }
        launch.language = *language;
    }
    // As the file chooser gives it, so the derived output lands beside it.
    if (!files.isEmpty()) launch.source = QFileInfo(files.front()).absoluteFilePath();
    return launch;
}
