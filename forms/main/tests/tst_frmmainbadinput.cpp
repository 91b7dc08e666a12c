#include "buttons/xpcommand.h"
#include "main/poemlistmodel.h"
#include "main/poemlistview.h"
#include "mainwindowfixture.h"
#include "platform/fonts.h"
#include "store/cataloguestore.h"
#include "store/databaseerror.h"
#include "support/badinputs.h"

#include <QComboBox>
#include <QLineEdit>

// Every bad input typed into the search box and searched for in each of the
// four modes, on a catalogue whose titles, texts, notes and author names
// hold them all: the list shows what the plain LIKE queries find, and the
// search never crashes.
class TestFrmmainBadInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchListsWhatLikeFinds_data();
    void searchListsWhatLikeFinds();

private:
    QList<CatalogueId> listedIds() const
    {
        QList<CatalogueId> ids;
        for (int row = 0; row < m_f.form->ListView1->listCount(); ++row)
            ids << m_f.form->ListView1->poems()->idAt(row);
        return ids;
    }

    MainWindowFixture m_f;
    int m_searches = 0;
    int m_ended = 0;
};

void TestFrmmainBadInput::initTestCase()
{
    Fonts::install();
    // One window for every search: each starts from the list of one author.
    m_f.setUp([](TestCatalogue &cat) {
        MainWindowFixture::onePoem(cat);
        const QString era = cat.addEra(QStringLiteral("宋"));
        for (const BadInput &input : BadInputs::all()) {
            const QString author = cat.addAuthor(QStringLiteral("名") + input.text, era);
            cat.addPoem(author, QStringLiteral("题") + input.text, input.text, input.text, QStringLiteral("0"));
        }
    });
}

void TestFrmmainBadInput::cleanupTestCase()
{
    qInfo("bad input in the search box: %d searches, %d of them ended quietly on the database's error", m_searches, m_ended);
    m_f.tearDown();
}

void TestFrmmainBadInput::searchListsWhatLikeFinds_data()
{
    BadInputs::addTestRows();
}

void TestFrmmainBadInput::searchListsWhatLikeFinds()
{
    QFETCH(QString, typed);
    Frmmain *form = m_f.form;
    const QList<CatalogueId> before = CatalogueStore::authorPoemIds(1);
    for (int mode = 0; mode < 4; ++mode) {
        form->showPoemList(before);
        form->Combo1->setCurrentIndex(mode);
        form->Text1->setText(Frmmain::kHintText);
        // A click into the box drops the hint; the text is pasted in.
        QTest::mouseClick(form->Text1, Qt::LeftButton);
        form->Text1->insert(typed);
        QCOMPARE(form->Text1->text(), typed);
        (*m_f.fake)->messages.clear();
        // Enter in the box, or a click on the button, which takes the focus:
        // a box left blank then holds the hint again, and that is searched.
        const bool button = mode % 2 == 1;
        if (button)
            QTest::mouseClick(form->XpCommand1, Qt::LeftButton);
        else
            QTest::keyClick(form->Text1, Qt::Key_Return);
        m_searches++;
        const bool blank = QString(typed).remove(QLatin1Char(' ')).isEmpty();
        const QString searched = button && blank ? Frmmain::kHintText : typed;

        QList<CatalogueId> expected;
        bool ended = false;
        // LIKE takes a pattern of 50,000 bytes, the text between two "%":
        // a longer text is not searched, and the user is told so.
        const bool tooLong = searched.toUtf8().size() + 2 > 50000;
        if (QString(searched).remove(QLatin1Char(' ')).isEmpty() || tooLong) {
            expected = before; // the list is not touched
        } else {
            try {
                CatalogueStore::searchPoemsWithLike(SearchMode(mode), searched, expected);
            } catch (const DatabaseError &) {
                ended = true;
            }
        }
        QCOMPARE(listedIds(), expected);
        // A search that the database ends ends quietly; every other one says
        // it is done, or that the text is too long.
        QCOMPARE((*m_f.fake)->messages.size(), ended ? 0 : 1);
        if (!ended)
            QCOMPARE((*m_f.fake)->messages.constFirst().text,
                tooLong ? QStringLiteral("要搜索的文字太长，请输入短一些的文字！") : QStringLiteral("搜索完成！"));
        m_ended += ended ? 1 : 0;
    }
}

QTEST_MAIN(TestFrmmainBadInput)
#include "tst_frmmainbadinput.moc"
