// The export dialog from the 文件 menu, on the main window with the fake
// platform: what is exported, the file asked for, and what the user is told.
#include "buttons/xpcommand.h"
#include "commands/frmexport.h"
#include "commandsfixture.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Drives the export dialog as a user would: the main window's export entry opens it, its two combo
// boxes are set and its button is clicked. The fake platform then holds the save requests and
// messages to check. A path put in the fake's saveAnswers before the click plays the user's choice
// in the file dialog. Each test starts from a newly set up fixture and an empty output folder,
// from which the written files are read back.
class TestFrmExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuEntryOpensTheDialog();
    void exportsWhatIsChosen_data();
    void exportsWhatIsChosen();
    void fileDialogFollowsTheFormat_data();
    void fileDialogFollowsTheFormat();
    void failureIsToldAndTheDialogStays();
    void cancelledFileDialogWritesNothing();

private:
    FrmExport *open();

    CommandsFixture m_fixture;
    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_out;
};

void TestFrmExport::initTestCase()
{
    // A PDF reads the reading window's settings: never the real user's.
    QVERIFY(m_config.isValid());
    // Runs once, ahead of the first init(), so the variable is in place before the fixture is
    // first set up.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestFrmExport::init()
{
    // Assigning a new folder deletes the previous test's folder with its files, so no test sees
    // another's output.
    m_out = std::make_unique<QTemporaryDir>();
    m_fixture.setUp();
}

void TestFrmExport::cleanup()
{
    m_fixture.tearDown();
}

FrmExport *TestFrmExport::open()
{
    m_fixture.menu().mExport->trigger();
    // Takes the form last in the registry after the trigger. If that is some other kind of form
    // the cast gives null, which menuEntryOpensTheDialog checks.
    auto *dialog = qobject_cast<FrmExport *>(FormRegistry::instance().forms().constLast());
    return dialog;
}

void TestFrmExport::menuEntryOpensTheDialog()
{
    FrmExport *dialog = open();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"导出诗词"_s);
    // No poem shown yet: the list is offered.
    QCOMPARE(dialog->Combo1->currentIndex(), int(FrmExport::PoemList));
    QStringList what;
    for (int i = 0; i < dialog->Combo1->count(); ++i)
        what << dialog->Combo1->itemText(i);
    // The order matters to the other tests, which choose by number: 0 is the shown poem, 1 the
    // list, 3 the era 宋 and 4 everything.
    QCOMPARE(what, QStringList({u"当前显示的诗词"_s, u"诗词列表中的诗词"_s, u"年代：唐"_s, u"年代：宋"_s, u"全部诗词"_s}));
    // Opened again, the one dialog comes to the front.
    QCOMPARE(open(), dialog);
}

void TestFrmExport::exportsWhatIsChosen_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("offered"); // the file name the dialog offers
    QTest::addColumn<QStringList>("titles"); // the poems' headings in the file

    QTest::newRow("the shown poem") << 0 << u"将进酒.md"_s << QStringList {u"将进酒"_s};
    QTest::newRow("the list") << 1 << u"诗词列表.md"_s << QStringList {u"静夜思"_s, u"将进酒"_s};
    QTest::newRow("an era") << 3 << u"宋.md"_s << QStringList {u"水调歌头"_s};
    QTest::newRow("everything") << 4 << u"吟墨轩 全部诗词.md"_s
                                << QStringList {u"静夜思"_s, u"将进酒"_s, u"春望"_s, u"水调歌头"_s};
}

void TestFrmExport::exportsWhatIsChosen()
{
    QFETCH(int, what);
    QFETCH(QString, offered);
    QFETCH(QStringList, titles);

    // The list now holds two poems of this author, 静夜思 and 将进酒. Moving on with ShowNextPoem leaves
    // 将进酒 shown, which the first data row expects.
    m_fixture.clickNode(u"Au"_s + m_fixture.libai);
    m_fixture.form->ShowNextPoem();
    FrmExport *dialog = open();
    QCOMPARE(dialog->Combo1->currentIndex(), int(FrmExport::ShownPoem));
    dialog->Combo1->setCurrentIndex(what);
    dialog->Combo2->setCurrentIndex(int(PoemExport::Format::Markdown));
    // The answer must be set before the click, because the file is asked for and written while the
    // click is handled.
    const QString path = m_out->filePath(u"out.md"_s);
    (*m_fixture.fake)->saveAnswers = {path};
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);

    QCOMPARE((*m_fixture.fake)->saveRequests.size(), 1);
    // The proposal is a bare file name built from the choice, without a folder.
    QCOMPARE((*m_fixture.fake)->saveRequests.first().initialPath, offered);
    QCOMPARE((*m_fixture.fake)->saveRequests.first().filter, u"Markdown 文件 (*.md)"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList written;
    // A poem's title is a fourth-level heading, so mid(5) drops the four hashes and the space:
    // "#### 静夜思" gives 静夜思. None of these titles holds Markdown punctuation, so nothing has to be
    // unescaped.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("#### "))
            written << QString::fromUtf8(line.mid(5));
    }
    QCOMPARE(written, titles);
    QCOMPARE((*m_fixture.fake)->messages.last().text, u"已经导出 %1 首诗词！"_s.arg(titles.size()));
    // Polls with the event loop running, so a dialog that is removed only after the click returns
    // still passes.
    QTRY_VERIFY(!FormRegistry::instance().isLoaded(dialog));
}

void TestFrmExport::fileDialogFollowsTheFormat_data()
{
    QTest::addColumn<PoemExport::Format>("format");
    QTest::addColumn<QString>("caption"); // the format's entry
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("opening"); // the file's first bytes

    // Expecting the title's own bytes at the very start also rules out a byte order mark.
    QTest::newRow("text, UTF-8") << PoemExport::Format::TextUtf8 << u"文本文件 (UTF-8)"_s << u"文本文件 (*.txt)"_s << u"txt"_s
                                 << u"静夜思"_s.toUtf8();
    QTest::newRow("HTML") << PoemExport::Format::Html << u"网页文件 (HTML)"_s << u"网页文件 (*.html *.htm)"_s << u"html"_s
                          << QByteArray("<!DOCTYPE html>");
    // An EPUB is a ZIP file, and these four bytes open a ZIP's first entry.
    QTest::newRow("EPUB") << PoemExport::Format::Epub << u"EPUB 电子书"_s << u"EPUB 电子书 (*.epub)"_s << u"epub"_s
                          << QByteArray("PK\x03\x04");
    QTest::newRow("PDF") << PoemExport::Format::Pdf << u"PDF"_s << u"PDF 文件 (*.pdf)"_s << u"pdf"_s << QByteArray("%PDF-");
}

void TestFrmExport::fileDialogFollowsTheFormat()
{
    QFETCH(PoemExport::Format, format);
    QFETCH(QString, caption);
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, opening);

    m_fixture.clickNode(u"Au"_s + m_fixture.libai);
    FrmExport *dialog = open();
    dialog->Combo1->setCurrentIndex(FrmExport::PoemList);
    // The entries stand in the order of PoemExport::Format, so int(format) serves as the index. A
    // new format changes this count.
    QCOMPARE(dialog->Combo2->count(), 6);
    dialog->Combo2->setCurrentIndex(int(format));
    QCOMPARE(dialog->Combo2->currentText(), caption);
    const QString path = m_out->filePath(u"out."_s + suffix);
    (*m_fixture.fake)->saveAnswers = {path};
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);

    QCOMPARE((*m_fixture.fake)->saveRequests.size(), 1);
    const auto request = (*m_fixture.fake)->saveRequests.first();
    QCOMPARE(request.filter, filter);
    QCOMPARE(request.initialPath, u"诗词列表."_s + suffix);
    QCOMPARE(request.defaultSuffix, suffix);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only as many bytes as the expected opening are read; the rest of the file is not compared
    // here.
    QCOMPARE(file.read(opening.size()), opening);
    QCOMPARE((*m_fixture.fake)->messages.last().text, u"已经导出 2 首诗词！"_s);
}

void TestFrmExport::failureIsToldAndTheDialogStays()
{
    FrmExport *dialog = open();
    // Everything is chosen so that there are poems to export with none shown; the path is then the
    // only thing that can fail, as its folder "gone" was never made.
    dialog->Combo1->setCurrentIndex(4);
    (*m_fixture.fake)->saveAnswers = {m_out->filePath(u"gone/out.txt"_s)};
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);
    const Platform::Message told = (*m_fixture.fake)->messages.last();
    QCOMPARE(told.title, u"提示"_s);
    QCOMPARE(told.icon, Platform::Icon::Critical);
    QVERIFY2(told.text.contains(u"文件夹不存在"_s), qPrintable(told.text));
    QVERIFY(FormRegistry::instance().isLoaded(dialog));
}

void TestFrmExport::cancelledFileDialogWritesNothing()
{
    FrmExport *dialog = open();
    dialog->Combo1->setCurrentIndex(0); // no poem shown yet
    // With nothing to export the user is told at once, and no file is asked for.
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);
    QCOMPARE((*m_fixture.fake)->messages.last().text, u"没有可以导出的诗词！"_s);
    QVERIFY((*m_fixture.fake)->saveRequests.isEmpty());

    dialog->Combo1->setCurrentIndex(4);
    // No path was put in saveAnswers, which stands for a cancelled file dialog: the request is
    // recorded, but nothing is written and the dialog stays open.
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);
    QCOMPARE((*m_fixture.fake)->saveRequests.size(), 1);
    QVERIFY(QDir(m_out->path()).isEmpty());
    QVERIFY(FormRegistry::instance().isLoaded(dialog));
}

QTEST_MAIN(TestFrmExport)
#include "tst_frmexport.moc"
