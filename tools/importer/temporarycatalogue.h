#pragma once

#include <QFileInfo>
#include <QString>

// The file a catalogue is built in before it is moved into place:
// ".<output name>.import-<process id>-<random>" beside the output, with the
// "-journal" that SQLite keeps beside it while writing. Both go when the
// object goes, unless the catalogue was moved into place; when the tool is
// interrupted (removeOnInterrupt); or, for a process killed outright, on the
// next import to the same output (sweepLeftovers).
class TemporaryCatalogue
{
public:
    explicit TemporaryCatalogue(const QFileInfo &output);
    ~TemporaryCatalogue();
    TemporaryCatalogue(const TemporaryCatalogue &) = delete;
    TemporaryCatalogue &operator=(const TemporaryCatalogue &) = delete;

    QString path() const { return m_path; }

    // Renames the finished catalogue to the output; throws ImportError.
    void moveTo(const QString &output, bool replace);

    // Makes SIGINT and SIGTERM remove the catalogue being built before the
    // process ends as the signal would end it. For the tool's main().
    static void removeOnInterrupt();

    // Removes what imports to the same output left behind when their process
    // ended without cleaning up; files of a process still running stay.
    static void sweepLeftovers(const QFileInfo &output);

private:
    void remove();

    QString m_path;
    bool m_done = false;
};
