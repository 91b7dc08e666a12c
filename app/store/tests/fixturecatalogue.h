#pragma once

#include "store/catalogue.h"
#include "store/cataloguewriter.h"
#include "store/scriptconverter.h"
#include "store/searchindex.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The store tests' catalogue of real poems (data/searchindex.qrc).

// Real poems (data/poems.json) written as an import writes them: converted to
// simplified characters in one transaction with the index dropped; then the
// poems that a catalogue keeping the corpus's script holds as they stand.
inline void writeFixtureCatalogue(const QString &path)
{
    QFile file(QStringLiteral(":/searchindex/poems.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonParseError error {};
    const QJsonObject fixture = QJsonDocument::fromJson(file.readAll(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const ScriptConverter converter(ScriptConverter::Script::Simplified);

    auto db = Catalogue::create(path);
    SearchIndex::drop(*db);
    sqlite::Transaction transaction(*db);
    CatalogueWriter writer(*db);
    QStringList eras;
    for (const QJsonValue era : fixture.value(QStringLiteral("eras")).toArray())
        eras << writer.addEra(era.toString());
    QStringList authors;
    for (const QJsonValue author : fixture.value(QStringLiteral("authors")).toArray())
        authors << writer.addAuthor(converter.convert(author[0].toString()), eras.at(author[1].toInt()));
    const QJsonArray poems = fixture.value(QStringLiteral("poems")).toArray();
    const auto writePoem = [&](const QJsonValue &poem, const auto &script) {
        writer.addPoem(
            authors.at(poem[0].toInt()), script(poem[1].toString()), script(poem[2].toString()), script(poem[3].toString()));
    };
    for (const QJsonValue poem : poems)
        writePoem(poem, [&](const QString &text) { return converter.convert(text); });
    for (const QJsonValue kept : fixture.value(QStringLiteral("keptScript")).toArray())
        writePoem(poems.at(kept.toInt()), [](const QString &text) { return text; });
    Catalogue::setScript(*db, Catalogue::Script::Simplified);
    transaction.commit();
    QVERIFY(poems.size() > 300);
}
