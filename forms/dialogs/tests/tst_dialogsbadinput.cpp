#include "buttons/xpcommand.h"
#include "dialogs/frmadduser.h"
#include "dialogs/frmaddyear.h"
#include "dialogs/frmedittxt.h"
#include "dialogs/frmnewtxt.h"
#include "dialogsfixture.h"
#include "platform/fonts.h"
#include "store/cataloguestore.h"
#include "support/badinputs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

// Every bad input pasted into every text box of the four dialogs: refused
// with the dialog's own message where its blank test says so, otherwise
// stored as typed and shown so by the poem list, the poem view and the tree.
namespace {

// What a paste over the whole box leaves, as the user does it.
void paste(QLineEdit *box, const QString &text)
{
    box->selectAll();
    box->insert(text);
}

void paste(QPlainTextEdit *box, const QString &text)
{
    box->selectAll();
    box->insertPlainText(text);
}

void click(XpCommand *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// What a multi-line box of the main window shows: its characters exactly,
// its lines separated as a text document separates them.
QString shown(const QPlainTextEdit *box)
{
    return box->document()->toRawText();
}

// The view's form of a text the catalogue keeps with CR LF.
QString asShown(const QString &stored)
{
    return QString(stored).replace(QStringLiteral("\r\n"), QString(QChar(QChar::ParagraphSeparator)));
}

enum class Field { Title, Text, Notes };

QString boxName(Field box)
{
    return box == Field::Title ? QStringLiteral("title") : box == Field::Text ? QStringLiteral("text") : QStringLiteral("notes");
}

} // namespace

class TestDialogsBadInput : public QObject
{
    Q_OBJECT

private slots:
    // One window and catalogue for every case: each adds rows of its own.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void inputs_data();
    void newPoemKeepsEachBox_data() { inputs_data(); }
    void newPoemKeepsEachBox();
    void editPoemKeepsEachBox_data() { inputs_data(); }
    void editPoemKeepsEachBox();
    void addUserKeepsNameAndBiography_data() { inputs_data(); }
    void addUserKeepsNameAndBiography();
    void addYearKeepsName_data() { inputs_data(); }
    void addYearKeepsName();

private:
    // Clears the messages shown so far and returns those of the step.
    QStringList saidAndClear()
    {
        QStringList said = m_f.said();
        (*m_f.fake)->messages.clear();
        return said;
    }

    // Checks that the poem shown at index of the list is the expected one,
    // in the list and in the poem view.
    void checkShown(int index, const Poem &expected);

    DialogsFixture m_f;
    int m_tried = 0;
    int m_refused = 0;
};

void TestDialogsBadInput::initTestCase()
{
    Fonts::install();
    m_f.setUp();
}

void TestDialogsBadInput::init()
{
    // What a failed case may have left.
    for (QWidget *form : FormRegistry::instance().forms()) {
        if (qobject_cast<EditDialog *>(form))
            FormRegistry::instance().unload(form);
    }
    (*m_f.fake)->messages.clear();
}

void TestDialogsBadInput::cleanupTestCase()
{
    m_f.tearDown();
    qInfo("bad input in the dialogs: %d inputs typed into a box and confirmed, %d refused with the dialog's message", m_tried,
        m_refused);
}

void TestDialogsBadInput::inputs_data()
{
    BadInputs::addTestRows();
}

void TestDialogsBadInput::checkShown(int index, const Poem &expected)
{
    m_f.clickNode(QStringLiteral("Au") + QString::number(expected.authorId));
    QCOMPARE(m_f.form->ListView1->poems()->at(index - 1), (PoemTitle {expected.id, expected.title}));
    m_f.showPoem(index);
    QCOMPARE(m_f.form->CurrentPoemId(), QString::number(expected.id));
    QCOMPARE(shown(m_f.form->Text3), expected.text.isEmpty() ? Frmmain::kNoPoemText : asShown(expected.text));
    QCOMPARE(shown(m_f.form->Text4), expected.notes.isEmpty() ? Frmmain::kNoNotesText : asShown(expected.notes));
}

void TestDialogsBadInput::newPoemKeepsEachBox()
{
    QFETCH(QString, typed);
    const CatalogueId libai = m_f.libai.toLongLong();
    for (const Field box : {Field::Title, Field::Text, Field::Notes}) {
        m_f.menu().mAdd->trigger();
        FrmNewTxt *dialog = DialogsFixture::loaded<FrmNewTxt>();
        QVERIFY(dialog);
        dialog->Combo2->setCurrentIndex(0);
        const QString title
            = box == Field::Title ? typed : boxName(box) + QLatin1Char(':') + QString::fromLatin1(QTest::currentDataTag());
        paste(dialog->Text1, title);
        if (box == Field::Text)
            paste(dialog->Text2, typed);
        if (box == Field::Notes)
            paste(dialog->Text3, typed);
        const int before = m_f.cat->count(QStringLiteral("shici"));
        click(dialog->XpCommand1);
        m_tried++;

        const QString text = box == Field::Text ? BadInputs::storedMultiLine(typed) : FrmNewTxt::kTemplate;
        const QString refusal = EditDialog::isBlank(title) ? QStringLiteral("exclamation:请输入诗词的标题！")
            : EditDialog::isBlank(text)                    ? QStringLiteral("exclamation:请输入诗词的正文！")
                                                           : QString();
        if (!refusal.isEmpty()) {
            m_refused++;
            QCOMPARE(saidAndClear(), QStringList {refusal});
            QCOMPARE(m_f.cat->count(QStringLiteral("shici")), before);
            // The input stays in the box for the user to mend.
            QCOMPARE(dialog->Text1->text(), title);
            dialog->unload();
            continue;
        }
        QCOMPARE(saidAndClear(), QStringList {QStringLiteral("information:诗词添加成功！")});
        QVERIFY(!DialogsFixture::loaded<FrmNewTxt>());
        const QList<PoemTitle> poems = CatalogueStore::authorPoems(libai);
        const Poem expected {poems.last().id, libai, BadInputs::stored(title), text,
            box == Field::Notes ? BadInputs::storedMultiLine(typed) : QString(), false};
        const std::optional<Poem> poem = CatalogueStore::readPoem(expected.id);
        QVERIFY(poem);
        QCOMPARE(poem->title, expected.title);
        QCOMPARE(poem->text, expected.text);
        QCOMPARE(poem->notes, expected.notes);
        checkShown(int(poems.size()), expected);
    }
}

void TestDialogsBadInput::editPoemKeepsEachBox()
{
    QFETCH(QString, typed);
    const CatalogueId libai = m_f.libai.toLongLong();
    const CatalogueId poemId = m_f.jingyesi.toLongLong();
    for (const Field box : {Field::Title, Field::Text, Field::Notes}) {
        m_f.clickNode(QStringLiteral("Au") + m_f.libai);
        m_f.showPoem(1);
        const Poem before = *CatalogueStore::readPoem(poemId);
        // The view's placeholder for empty notes is what the dialog copies.
        Poem shownBefore = before;
        if (shownBefore.notes.isEmpty())
            shownBefore.notes = Frmmain::kNoNotesText;
        m_f.menu().mEdit->trigger();
        FrmEditTxt *dialog = DialogsFixture::loaded<FrmEditTxt>();
        QVERIFY(dialog);
        // The dialog starts from what the view shows, every character kept.
        QCOMPARE(dialog->Text1->text(), before.title);
        QCOMPARE(EditDialog::stored(dialog->Text2), shownBefore.text);
        QCOMPARE(EditDialog::stored(dialog->Text3), shownBefore.notes);
        if (box == Field::Title)
            paste(dialog->Text1, typed);
        else
            paste(box == Field::Text ? dialog->Text2 : dialog->Text3, typed);
        click(dialog->XpCommand1);
        m_tried++;

        Poem expected = shownBefore;
        if (box == Field::Title)
            expected.title = BadInputs::stored(typed);
        else
            (box == Field::Text ? expected.text : expected.notes) = BadInputs::storedMultiLine(typed);
        const bool blankTitle = box == Field::Title && EditDialog::isBlank(typed);
        const bool blankText = box == Field::Text && EditDialog::isBlank(expected.text);
        if (blankTitle || blankText) {
            m_refused++;
            QCOMPARE(saidAndClear(),
                QStringList {blankTitle ? QStringLiteral("exclamation:请输入诗词的标题！")
                                        : QStringLiteral("exclamation:请输入诗词的正文！")});
            dialog->unload();
            expected = before;
        } else {
            QCOMPARE(saidAndClear(), QStringList {QStringLiteral("information:诗词修改成功！")});
            QVERIFY(!DialogsFixture::loaded<FrmEditTxt>());
        }
        const std::optional<Poem> poem = CatalogueStore::readPoem(poemId);
        QVERIFY(poem);
        QCOMPARE(poem->title, expected.title);
        QCOMPARE(poem->text, expected.text);
        QCOMPARE(poem->notes, expected.notes);
        QCOMPARE(poem->authorId, libai);
        checkShown(1, expected);
    }
}

void TestDialogsBadInput::addUserKeepsNameAndBiography()
{
    QFETCH(QString, typed);
    for (const bool name : {true, false}) {
        m_f.menu().mAddUser->trigger();
        FrmAddUser *dialog = DialogsFixture::loaded<FrmAddUser>();
        QVERIFY(dialog);
        const QString other = QStringLiteral("新人:") + QString::fromLatin1(QTest::currentDataTag());
        paste(dialog->Text1, name ? typed : other);
        paste(dialog->Text2, name ? QStringLiteral("简介") : typed);
        click(dialog->XpCommand1);
        m_tried++;
        if (name && EditDialog::isBlank(typed)) {
            m_refused++;
            QCOMPARE(saidAndClear(), QStringList {QStringLiteral("critical:请输入要新增的作者名称！")});
            QCOMPARE(dialog->Text1->text(), typed);
            dialog->unload();
            continue;
        }
        QCOMPARE(saidAndClear(), QStringList {QStringLiteral("information:新增作者成功！")});
        const Author author = CatalogueStore::authors().last();
        QCOMPARE(author.name, name ? BadInputs::stored(typed) : other);
        QCOMPARE(author.eraId, m_f.tang.toLongLong());
        const QString biography = name ? QStringLiteral("简介") : BadInputs::storedMultiLine(typed);
        QCOMPARE(CatalogueStore::biography(author.id), std::optional<QString>(biography));
        // The rebuilt tree shows the name under its era; a click shows the biography.
        QTreeWidgetItem *node = m_f.node(QStringLiteral("Au") + QString::number(author.id));
        QVERIFY(node);
        QCOMPARE(node->text(0), author.name);
        QCOMPARE(node->parent(), m_f.node(QStringLiteral("Type") + m_f.tang));
        m_f.clickNode(QStringLiteral("Au") + QString::number(author.id));
        QCOMPARE(shown(m_f.form->Text2), asShown(biography));
    }
}

void TestDialogsBadInput::addYearKeepsName()
{
    QFETCH(QString, typed);
    const qsizetype eras = CatalogueStore::eras().size();
    m_f.menu().mAddYear->trigger();
    FrmAddYear *dialog = DialogsFixture::loaded<FrmAddYear>();
    QVERIFY(dialog);
    paste(dialog->Text1, typed);
    click(dialog->XpCommand1);
    m_tried++;
    // No blank test here: every name is an era, once.
    QCOMPARE(saidAndClear(), QStringList {QStringLiteral("information:年代新增成功！")});
    const Era era = CatalogueStore::eras().last();
    QCOMPARE(era.name, BadInputs::stored(typed));
    QTreeWidgetItem *node = m_f.node(QStringLiteral("Type") + QString::number(era.id));
    QVERIFY(node);
    QCOMPARE(node->text(0), era.name);

    // The same name again is refused; the catalogue keeps one.
    m_f.menu().mAddYear->trigger();
    dialog = DialogsFixture::loaded<FrmAddYear>();
    paste(dialog->Text1, typed);
    click(dialog->XpCommand1);
    m_tried++;
    m_refused++;
    QCOMPARE(saidAndClear(), QStringList {QStringLiteral("critical:年代已经存在！")});
    QCOMPARE(CatalogueStore::eras().size(), eras + 1);
}

QTEST_MAIN(TestDialogsBadInput)
#include "tst_dialogsbadinput.moc"
