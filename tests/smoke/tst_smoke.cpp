/*
 * Starts the program in-process through StartProgram, with a fake platform recording messages,
 * save requests and opened links, and drives the real main window by filling its fields and
 * calling its methods. The first test reads the starter catalogue where it stands and checks its
 * content through searches and tree clicks. The second triggers menu entries on a temporary copy,
 * so that whatever they write is thrown away. Both finish with an empty form registry, which
 * leaves nothing of one start behind for the next.
 */
#include "app/application.h"
#include "app/moddata.h"
#include "commands/frmmenu.h"
#include "main/frmmain.h"
#include "main/poemlistview.h"
#include "platform/formregistry.h"
#include "store/catalogue.h"
#include "support/fakeplatform.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <utility>

#ifndef YMX_STARTER_FOLDER
#error "YMX_STARTER_FOLDER names the folder of the starter catalogue"
#endif

// Starts the program as main() does, on the starter catalogue beside the
// program, and browses it once.
class TestSmoke : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsOnTheStarterCatalogue();
    void everyMenuEntryRuns();

private:
    // A member rather than a local, so the settings folder outlives both tests and is removed with
    // the test object.
    QTemporaryDir m_config;
};

void TestSmoke::initTestCase()
{
    // The entries remember their choices: never in the real user's settings.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestSmoke::startsOnTheStarterCatalogue()
{
    const QString folder = QStringLiteral(YMX_STARTER_FOLDER);
    QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/Update.DLL")),
        "no starter catalogue: scripts/test.sh writes it before the tests run");

    FakePlatformScope fake;
    Frmmain *form = nullptr;
    // The callback runs inside StartProgram and builds the window. If the start is refused before
    // that point, form stays null and the check after it fails.
    QCOMPARE(StartProgram(folder,
                 [&] {
                     form = new Frmmain;
                     form->show();
                 }),
        0);
    QVERIFY(form);
    QVERIFY(fake->messages.isEmpty());
    QVERIFY(QTest::qWaitForWindowExposed(form));

    QTreeWidget *tree = form->TreeV;
    QStringList eras;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        eras << tree->topLevelItem(i)->text(0);
    for (const QString &era : {QStringLiteral("先秦"), QStringLiteral("唐"), QStringLiteral("宋")})
        QVERIFY2(eras.contains(era), qPrintable(eras.join(QLatin1Char(' '))));

    // At least 900 poems, found through the title search for everything.
    form->Combo1->setCurrentIndex(0);
    form->Text1->setText(QStringLiteral("%"));
    form->SearchPoems();
    QVERIFY2(form->ListView1->listCount() >= 900, qPrintable(QString::number(form->ListView1->listCount())));

    // Simplified script: the traditional forms of common characters are gone
    // from the text, and searching for one finds the poems that hold its
    // simplified form.
    form->Combo1->setCurrentIndex(1);
    const std::pair<const char16_t *, const char16_t *> forms[]
        = {{u"無", u"无"}, {u"為", u"为"}, {u"來", u"来"}, {u"雲", u"云"}};
    for (const auto &[traditional, simplified] : forms) {
        form->Text1->setText(QString::fromUtf16(simplified));
        form->SearchPoems();
        // The simplified count is kept as the measure for the traditional search below: if 无 finds
        // 120 poems, 無 must find 120 as well, not merely some.
        const int found = form->ListView1->listCount();
        QVERIFY2(found > 0, qPrintable(QString::fromUtf16(simplified)));
        // Only the first hit is opened, so each pair's script is checked on one poem's full text.
        form->ShowFirstPoem();
        QVERIFY(form->Text3->toPlainText().contains(QString::fromUtf16(simplified)));
        QVERIFY(!form->Text3->toPlainText().contains(QString::fromUtf16(traditional)));

        form->Text1->setText(QString::fromUtf16(traditional));
        form->SearchPoems();
        QCOMPARE(form->ListView1->listCount(), found);
    }

    // 静夜思 reads with its author's biography.
    form->Combo1->setCurrentIndex(0);
    form->Text1->setText(QStringLiteral("静夜思"));
    form->SearchPoems();
    QVERIFY(form->ListView1->listCount() >= 1);
    form->ShowFirstPoem();
    QVERIFY(form->Text3->toPlainText().contains(QStringLiteral("床前")));
    QVERIFY(form->Text2->toPlainText() != Frmmain::kNoBiographyText);

    // The 五代 poets whom the corpus gives a biography only among the 唐 poets.
    const auto childNamed = [](QTreeWidgetItem *parent, const QString &text) -> QTreeWidgetItem * {
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        }
        return nullptr;
    };
    // The invisible root is the parent of the top-level items, so the same helper finds an era
    // first and then a poet under it. It compares direct children only and gives null when none
    // matches.
    QTreeWidgetItem *wudai = childNamed(tree->invisibleRootItem(), QStringLiteral("五代"));
    QVERIFY(wudai);
    for (const QString &poet : {QStringLiteral("温庭筠"), QStringLiteral("韦庄"), QStringLiteral("张泌")}) {
        QTreeWidgetItem *node = childNamed(wudai, poet);
        QVERIFY2(node, qPrintable(poet));
        form->TreeV_NodeClick(node);
        QVERIFY2(form->Text2->toPlainText() != Frmmain::kNoBiographyText, qPrintable(poet));
    }

    UnloadAllForms();
    // No event loop runs between these lines, so deletions put off with deleteLater are carried
    // out here by hand, before the registry is counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(FormRegistry::instance().count(), 0);
}

// Every entry of every menu, on a copy of the starter catalogue, with a poem
// shown; confirmations are answered No, the save dialog is cancelled.
void TestSmoke::everyMenuEntryRuns()
{
    QTemporaryDir folder;
    QVERIFY(QFile::copy(QStringLiteral(YMX_STARTER_FOLDER "/Update.DLL"), folder.filePath(QStringLiteral("Update.DLL"))));
    FakePlatformScope fake;
    Frmmain *form = nullptr;
    // The folder is passed with a trailing slash here and without one in the other test, so both
    // spellings have to start.
    QCOMPARE(StartProgram(folder.path() + QLatin1Char('/'),
                 [&] {
                     form = new Frmmain;
                     FrmMenu::attach(*form);
                     form->show();
                 }),
        0);
    QVERIFY(form);
    form->Text1->setText(QStringLiteral("静夜思"));
    form->SearchPoems();
    form->ShowFirstPoem();
    QVERIFY(!form->CurrentPoemId().isEmpty());

    FrmMenu &menu = FrmMenu::Load(*form);
    QStringList ran;
    for (const QMenu *popup : {menu.File, menu.Edit, menu.ChaKan, menu.ShouChang, menu.Help}) {
        // The list of actions is taken once per menu, but visibility is tested when an entry's
        // turn comes. NoAdd therefore counts if triggering Add, earlier in the same menu, has made
        // it visible.
        for (QAction *entry : popup->actions()) {
            if (entry->isSeparator() || !entry->isVisible() || entry == menu.Exit)
                continue;
            // Set afresh for each entry, so an answer left unused by one cannot pile up for the
            // next.
            fake->answers = {Platform::Answer::No};
            entry->trigger();
            ran << entry->objectName();
        }
    }
    // Adding the shown poem to the favourites offers removing it next.
    const QStringList all = {QStringLiteral("Save"), QStringLiteral("mExport"), QStringLiteral("mRestore"),
        QStringLiteral("mAddUser"), QStringLiteral("mAddYear"), QStringLiteral("mAdd"), QStringLiteral("mEdit"),
        QStringLiteral("mDell"), QStringLiteral("mMoveUser"), QStringLiteral("Copy"), QStringLiteral("mUndo"),
        QStringLiteral("Home"), QStringLiteral("ShangYiYe"), QStringLiteral("Next"), QStringLiteral("mEndShow"),
        QStringLiteral("mRefresh"), QStringLiteral("mRead"), QStringLiteral("mRandom"), QStringLiteral("mWellKnown"),
        QStringLiteral("mFind"), QStringLiteral("Add"), QStringLiteral("NoAdd"), QStringLiteral("GuanLi"),
        QStringLiteral("oHelp"), QStringLiteral("Update"), QStringLiteral("About")};
    // The order is compared too, so an entry that is missing, added, hidden or moved fails here. A
    // new menu entry has to be put into the list at its place.
    QCOMPARE(ran, all);
    QCOMPARE(fake->saveRequests.size(), 1);
    QCOMPARE(fake->openedUrls.size(), 2);
    // Exit is held back to the end because the other entries need the window. UnloadAllForms is
    // not called in this test, so the zero count shows that Exit itself unloads the forms.
    menu.Exit->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(FormRegistry::instance().count(), 0);
}

int main(int argc, char **argv)
{
    // The program's own Application class is used, which QTEST_MAIN would not create, and it must
    // exist before any widget does.
    Application app(argc, argv);
    TestSmoke test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smoke.moc"
