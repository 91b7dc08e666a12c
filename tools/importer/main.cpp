// yinmoxuan-import: writes a catalogue from the chinese-poetry corpus.

#include "importer/corpusimporter.h"
#include "importer/importerror.h"
#include "importer/temporarycatalogue.h"
#include "store/cataloguelocation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

void printErr(const QString &text)
{
    // The progress line on a terminal has no line break, so it is flushed to show at once.
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

// Ends with 0 when the catalogue is written, 1 when the import fails and 2 when the options
// contradict each other or are incomplete. The progress, the summary and the import's errors all
// go to stderr.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("yinmoxuan-import"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a 吟墨轩 catalogue from the chinese-poetry corpus: eras, authors with their biographies,\n"
                       "poems with their notes. Texts are converted to simplified characters unless --keep-script is given."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption corpus(
        QStringLiteral("corpus"), QStringLiteral("The corpus package folder (holding dist/)."), QStringLiteral("DIR"));
    const QCommandLineOption output(QStringLiteral("output"),
        QStringLiteral("The catalogue file to write. By default the program's own: Update.DLL "
                       "beside it when there is one, else in the user's data folder."),
        QStringLiteral("PATH"));
    const QCommandLineOption starter(QStringLiteral("starter"),
        QStringLiteral("Import the starter collections (the default): 诗经, 楚辞, 唐诗三百首, "
                       "花间集, 南唐二主词, 宋词三百首."));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Import the whole corpus."));
    const QCommandLineOption keepScript(
        QStringLiteral("keep-script"), QStringLiteral("Keep the corpus's own script; convert nothing to simplified characters."));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Replace the output file if it exists."));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Show no progress."));
    parser.addOptions({corpus, output, starter, all, keepScript, force, quiet});
    // Handles --help, --version, unknown options and missing values itself and ends the program
    // for them, so the checks below see only options that parsed.
    parser.process(app);

    // Returns the exit status, so that a check can report and leave main() in one statement.
    const auto usage = [](const QString &message) {
        printErr(QStringLiteral("yinmoxuan-import: %1\nTry 'yinmoxuan-import --help'.\n").arg(message));
        return 2;
    };
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst()));
    if (!parser.isSet(corpus))
        return usage(QStringLiteral("--corpus DIR is required"));
    if (parser.isSet(starter) && parser.isSet(all))
        return usage(QStringLiteral("--starter and --all exclude each other"));

    ImportOptions options;
    options.corpus = parser.value(corpus);
    // The catalogue the program would open; the user's data folder may not
    // be there yet, and is taken away again if the import fails.
    options.output = parser.isSet(output) ? parser.value(output) : CatalogueLocation::ofThisProgram().catalogue();
    const QString outputFolder = QFileInfo(options.output).absolutePath();
    // The order of the conditions matters: mkpath() runs only for the default location and only
    // when its folder is absent. The flag is therefore true just when this run made the folder,
    // and a folder that was there before is not removed on failure.
    const bool madeFolder = !parser.isSet(output) && !QFileInfo::exists(outputFolder) && QDir().mkpath(outputFolder);
    // --starter needs no test of its own here: it names the default, and its clash with --all has
    // been ruled out above.
    options.selection = parser.isSet(all) ? ImportOptions::Selection::WholeCorpus : ImportOptions::Selection::Starter;
    options.keepScript = parser.isSet(keepScript);
    options.force = parser.isSet(force);

    // Ctrl-C or SIGTERM leaves no half-built catalogue beside the output.
    TemporaryCatalogue::removeOnInterrupt();
    CorpusImporter importer(options);
    // On a terminal the progress line is rewritten in place; in a log it is
    // a line a second and the last one.
    const bool terminal = isatty(fileno(stderr)) != 0;
    QElapsedTimer sinceLine;
    sinceLine.start();
    if (!parser.isSet(quiet)) {
        // The handler keeps a reference to sinceLine, which therefore has to stay alive for as
        // long as run() can call it.
        importer.setProgressHandler([terminal, &sinceLine](const ImportProgress &p) {
            const bool last = p.filesDone == p.files;
            // In a log, a file finished 300 ms after the last line is passed over and one at 1200
            // ms is shown. The last file is shown whatever the time, so the log ends with the full
            // counts.
            if (!terminal && !last && sinceLine.elapsed() < 1000)
                return;
            sinceLine.restart();
            // The count of finished files is padded to three places, as in "[  7/120]", which
            // keeps the text after it from shifting as the number grows.
            const QString line = QStringLiteral("[%1/%2] %3  %4 poems  %5")
                                     .arg(p.filesDone, 3)
                                     .arg(p.files)
                                     .arg(p.collection)
                                     .arg(p.poems)
                                     .arg(QFileInfo(p.file).fileName());
            // The carriage return goes back to the start of the line and the escape sequence
            // clears it, so a shorter line leaves no remains of a longer one. Only the last one
            // ends in a line break, which puts the summary on a line of its own.
            if (terminal)
                printErr(QStringLiteral("\r\x1b[K") + line + (last ? QStringLiteral("\n") : QString()));
            else
                printErr(line + QLatin1Char('\n'));
        });
    }

    QElapsedTimer timer;
    timer.start();
    try {
        const ImportSummary summary = importer.run();
        // arg() fills the lowest marker left, so the values follow the numbers and not their
        // places in the sentence: the seconds go to %6 and the famous poems to %7, although %7
        // stands first. A run of 12345 ms shows as 12.3 s.
        printErr(QStringLiteral("%1: %2 eras, %3 authors (%4 with a biography), %5 poems (%7 with a fame) in %6 s\n")
                     .arg(options.output)
                     .arg(summary.eras)
                     .arg(summary.authors)
                     .arg(summary.biographies)
                     .arg(summary.poems)
                     .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1)
                     .arg(summary.famous));
        return 0;
    } catch (const ImportError &error) {
        // A failure can come while the progress line is still open, so the message starts on a new
        // line.
        if (terminal && !parser.isSet(quiet))
            printErr(QStringLiteral("\n"));
        printErr(QStringLiteral("yinmoxuan-import: %1\nNothing was written.\n").arg(error.message()));
        // rmdir() removes only an empty folder, so one that has meanwhile received other files
        // stays.
        if (madeFolder)
            QDir().rmdir(outputFolder);
        return 1;
    }
}
