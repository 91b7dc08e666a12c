// bench-find [CORPUS] [--catalogue PATH] [--runs N]: times the advanced
// search on a whole-corpus catalogue opened as the program opens it: working
// out every poem's form where the catalogue keeps none yet, then every
// combination of field, era, author, form, tune and order with texts of
// one, two, four and five characters and none, and the rows of the longest
// result read for the list. Without --catalogue it imports the corpus
// first; a given catalogue is copied and left as it was.

#include "benchsupport.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/poemforms.h"

#include <QCoreApplication>
#include <QElapsedTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Bench::CatalogueRun> catalogue = Bench::prepareCatalogueRun(QCoreApplication::arguments(), 5);
    if (!catalogue)
        return 1;
    const int runs = catalogue->runs;
    const QString path = catalogue->path;

    Bench::openCatalogue(path);
    QElapsedTimer timer;
    timer.start();
    const bool formed = PoemForms::isCurrent(*CatalogueConnection);
    PoemForms::prepare(*CatalogueConnection);
    Bench::print(formed
            ? QStringLiteral("forms kept already")
            : QStringLiteral("forms worked out on opening: %1 ms").arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1));

    const QString texts[]
        = {QString(), QStringLiteral("月"), QStringLiteral("明月"), QStringLiteral("春风得意"), QStringLiteral("床前明月光")};
    const std::pair<const char *, FilterField> fields[] = {{"title", FilterField::Title}, {"text", FilterField::Text},
        {"author", FilterField::Author}, {"notes", FilterField::Notes}, {"all", FilterField::All}};
    std::optional<QString> tang;
    for (const Era &era : CatalogueStore::eras()) {
        if (era.name == QStringLiteral("唐"))
            tang = era.key;
    }
    const std::optional<QString> eras[] = {std::nullopt, tang};
    const QString authors[] = {QString(), QStringLiteral("李白")};
    const std::pair<PoemForm, QString> forms[]
        = {{PoemForm::Any, {}}, {PoemForm::QiJue, {}}, {PoemForm::Ci, {}}, {PoemForm::Ci, QStringLiteral("浣溪沙")}};

    QList<CatalogueId> longest;
    for (const QString &text : texts) {
        for (const auto &[fieldName, field] : fields) {
            if (text.isEmpty() && field != FilterField::All)
                continue; // without a text the field changes nothing
            for (const auto &era : eras) {
                for (const QString &author : authors) {
                    for (const auto &[form, tune] : forms) {
                        for (const FilterOrder order : {FilterOrder::Catalogue, FilterOrder::Fame}) {
                            const PoemFilter filter {text, field, era, author, form, tune, order};
                            const QString name
                                = QStringLiteral("\"%1\" %2%3%4%5%6%7")
                                      .arg(text, QString::fromLatin1(fieldName))
                                      .arg(era ? QStringLiteral(" 唐") : QString())
                                      .arg(author.isEmpty() ? QString() : QStringLiteral(" ") + author)
                                      .arg(form == PoemForm::Any ? QString() : QStringLiteral(" form %1").arg(int(form)))
                                      .arg(tune.isEmpty() ? QString() : QStringLiteral(" ") + tune)
                                      .arg(order == FilterOrder::Fame ? QStringLiteral(" by fame") : QString());
                            Bench::time(
                                name, runs,
                                [&] {
                                    const QList<CatalogueId> found = CatalogueStore::findPoems(filter);
                                    if (found.size() > longest.size())
                                        longest = found;
                                    return int(found.size());
                                },
                                QStringLiteral("rows"));
                        }
                    }
                }
            }
        }
    }
    Bench::time(
        QStringLiteral("foundPoems, the first 1,000 of the longest result"), runs,
        [&] { return int(CatalogueStore::foundPoems(longest.mid(0, 1000)).size()); }, QStringLiteral("rows"));
    Bench::time(
        QStringLiteral("tunes"), runs, [] { return int(CatalogueStore::tunes().size()); }, QStringLiteral("tunes"));
    Bench::time(
        QStringLiteral("authorNamesStarting 王"), runs,
        [] { return int(CatalogueStore::authorNamesStarting(QStringLiteral("王"), 20).size()); }, QStringLiteral("names"));
    CatalogueConnection.reset();
    return 0;
}
