#include "support/atspitree.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace AtspiTree {

QStringList readerArguments(const QString &mode)
{
    return {QStringLiteral(YMX_ATSPI_READER), mode, QString::number(QCoreApplication::applicationPid())};
}

QByteArray output(QProcess &reader)
{
    // In the event loop itself rather than qWaitFor's polling, which sleeps
    // between its rounds: the reader's every call into this process would
    // wait out such a sleep before it was answered, and a tree takes
    // thousands of calls.
    QSignalSpy finished(&reader, &QProcess::finished);
    if (reader.state() != QProcess::NotRunning && !finished.wait(kReaderTimeout)) {
        reader.kill();
        reader.waitForFinished();
        qWarning() << "the reader did not finish";
        return {};
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        qWarning().noquote() << "the reader failed:" << reader.exitCode() << reader.readAllStandardError();
        return {};
    }
    return reader.readAllStandardOutput();
}

QJsonObject read(const std::function<bool(const QJsonObject &tree)> &found)
{
    QJsonObject tree;
    (void)QTest::qWaitFor(
        [&] {
            QProcess reader;
            reader.start(QStringLiteral("/usr/bin/python3"), readerArguments(QStringLiteral("tree")));
            tree = QJsonDocument::fromJson(output(reader)).object();
            return found(tree);
        },
        kReaderTimeout);
    return tree;
}

QJsonObject findNode(const QJsonObject &node, const std::function<bool(const QJsonObject &)> &found)
{
    if (found(node))
        return node;
    for (const QJsonValue child : node.value(QStringLiteral("children")).toArray()) {
        const QJsonObject hit = findNode(child.toObject(), found);
        if (!hit.isEmpty())
            return hit;
    }
    return {};
}

} // namespace AtspiTree
