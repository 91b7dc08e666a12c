// libFuzzer target: the search patterns. A search text made of the input
// (as UTF-8, or as UTF-16 with its lone surrogates) is searched for in each
// column of a small catalogue whose values reach every path of the search
// index; the index's answer must be the plain LIKE query's, errors included,
// and the store's four search modes must list what their LIKE queries list.

#include "likereference.h"
#include "store/catalogue.h"
#include "store/likepattern.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s for the search text \"%s\"\n", what, text.toUtf8().constData());
    std::abort();
}

// An in-memory catalogue: Chinese and ASCII text in both cases, wildcard
// characters, backslashes, a NUL inside, characters outside the BMP,
// malformed UTF-8, numbers, a blob and NULLs; some rows in the index's
// lists, some only in its log.
sqlite::Database &catalogue()
{
    static const auto db = [] {
        CatalogueConnection
            = std::make_unique<sqlite::Database>(QStringLiteral(":memory:"), sqlite::Database::Mode::ReadWriteCreate);
        sqlite::Database &db = *CatalogueConnection;
        Catalogue::createSchema(db);
        const QString rows
            = QStringLiteral("INSERT INTO niandai (niandai) VALUES ('唐');"
                             "INSERT INTO zuozhe (zz, niandaiid) VALUES ('李白', '1'), ('Li Bai', '1'), ('杜_甫%', '1'), (NULL, "
                             "'1'), (X'41', '1');"
                             "INSERT INTO shici (zzid, Title, Text, js) VALUES"
                             " ('1', '静夜思', '床前明月光，疑是地上霜。\r\n举头望明月，低头思故乡。', '五言绝句'),"
                             " ('1', 'Moon Over the River', 'The MOON, the moon. 100%_sure', 'a\\b\\\\c ''q'' \"d\"'),"
                             " ('2', '月下独酌', '花间一壶酒，独酌无相亲。', NULL),"
                             " ('3', CAST(X'E69C880041E69C88' AS TEXT), '𠀀月𠀀𪚥', CAST(X'E641E69C88C080EDA080' AS TEXT)),"
                             " ('3', 12345, 3.5, X'E69C88'),"
                             " ('2', '明月几时有', '明月几时有？把酒问青天。　\t', '');");
        db.execute(rows);
        // Sizes far below the format's, so that these few rows have pairs
        // with lists of their own and are built in several passes.
        SearchIndex::build(db, {}, SearchIndex::BuildSizes {.ownPairRows = 2, .idsPerPass = 64});
        // Written after the lists: answered through the log.
        db.execute(
            QStringLiteral("INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', '春晓', '春眠不觉晓，处处闻啼鸟。', '月');"
                           "UPDATE shici SET Text = '明月光光' WHERE Title = '月下独酌';"
                           "INSERT INTO zuozhe (zz, niandaiid) VALUES ('王维', '1');"));
        if (!SearchIndex::isCurrent(db))
            std::abort();
        return &db;
    }();
    return *db;
}

QString searchText(const uint8_t *data, size_t size)
{
    if (size == 0)
        return {};
    // The first byte chooses how the rest reads: UTF-8, or UTF-16 code units
    // (lone surrogates included).
    if (data[0] & 1) {
        QString text;
        for (size_t i = 1; i + 1 < size; i += 2)
            text += QChar(char16_t(data[i] | (data[i + 1] << 8)));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    sqlite::Database &db = catalogue();
    const QString text = searchText(data, size);

    const QString disagreement = LikeReference::disagreement(db, text);
    if (!disagreement.isEmpty())
        fail(qPrintable(disagreement), text);

    // The pattern reader on the raw bytes, malformed UTF-8 included: it
    // stops at the terminating NUL.
    const QByteArray pattern(reinterpret_cast<const char *>(data), qsizetype(size));
    const Like::LikePattern like(pattern);
    for (const auto &run : like.literalRuns()) {
        if (run.empty())
            std::abort();
    }
    return 0;
}
