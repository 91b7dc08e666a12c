#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// This process's accessibility tree as a screen reader finds it on the
// AT-SPI bus, read by tests/support/atspireader.py.
namespace AtspiTree {

// A reader's answer is awaited this long at most.
constexpr int kReaderTimeout = 60000;

// The reader's arguments for a mode ("tree", "listen") on this process.
QStringList readerArguments(const QString &mode);

// Waits, with the event loop running, for a started reader to finish: the
// reader calls into this process. Its output, or nothing (with a warning)
// when it failed or did not finish in time.
QByteArray output(QProcess &reader);

// The tree once found holds for it, or the last one read when it never did
// within the reader's time: the application registers on the bus shortly
// after it shows, so the first answers may come without it.
QJsonObject read(const std::function<bool(const QJsonObject &tree)> &found);

// The first node, depth first, for which found holds; empty when none does.
QJsonObject findNode(const QJsonObject &node, const std::function<bool(const QJsonObject &)> &found);

} // namespace AtspiTree
