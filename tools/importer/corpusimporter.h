#pragma once

#include <QString>

#include <functional>

struct ImportOptions
{
    enum class Selection { Starter, WholeCorpus };

    QString corpus; // the package folder (with dist/) or its dist/ folder
    QString output; // the catalogue file to write
    Selection selection = Selection::Starter;
    bool keepScript = false; // leave traditional characters as the corpus has them
    bool force = false; // replace an existing output file
    int threads = 0; // the workers that read and convert the files; 0: one a processor
};

struct ImportSummary
{
    int eras = 0;
    int authors = 0;
    int biographies = 0;
    int poems = 0;
    // The poems whose tones were kept, those whose tone lines did not fit
    // their text and were dropped, and those the corpus has no tones for.
    int withTones = 0;
    int tonesDropped = 0;
    int withoutTones = 0;
    int famous = 0; // poems given a fame from the corpus's search-engine counts
};

// Where an import stands, reported after each file it has read.
struct ImportProgress
{
    QString collection;
    QString file;
    int filesDone = 0;
    int files = 0;
    int poems = 0;
    // The poems whose tones were kept, those whose tone lines did not fit
    // their text and were dropped, and those the corpus has no tones for.
    int withTones = 0;
    int tonesDropped = 0;
    int withoutTones = 0;
};

// Reads the chinese-poetry corpus and writes a new catalogue from it: eras,
// authors under their era with their biographies, and poems with their
// notes, in one transaction. By default every text is converted to
// simplified characters, so one search finds a whole collection; authors of
// one era whose names then agree become one author.
//
// The catalogue is built in a temporary file beside the output and renamed
// into place only once it is complete: a failure leaves nothing behind, and
// an existing output is replaced only when the options say so.
class CorpusImporter
{
public:
    using ProgressHandler = std::function<void(const ImportProgress &)>;
    // Told the name of each stage as it ends ("rows", "index", "commit"),
    // for a benchmark to time them.
    using StageHandler = std::function<void(const QString &stage)>;

    explicit CorpusImporter(ImportOptions options);

    void setProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }
    void setStageHandler(StageHandler handler) { m_stage = std::move(handler); }

    // Throws ImportError, its message naming the file (and the position in it)
    // that ended the import.
    ImportSummary run();

private:
    void stageEnded(const QString &stage) const;

    ImportOptions m_options;
    ProgressHandler m_progress;
    StageHandler m_stage;
};
